// The module mock_cryptoki: a token with every entry point, exported by name and in its list.
#include "tests/fakes/mock_cryptoki_variant.h"

const MockCryptokiVariant kMockCryptokiVariant{.logout = true};
