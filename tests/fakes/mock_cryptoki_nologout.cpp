// The module mock_cryptoki_nologout: a token without C_Logout, neither in its function list nor by
// name (mock_cryptoki_nologout.map).
#include "tests/fakes/mock_cryptoki_variant.h"

const MockCryptokiVariant kMockCryptokiVariant{.logout = false};
