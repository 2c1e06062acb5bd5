// The module mock_cryptoki_listonly: every entry point in its function list, but no Cryptoki name
// exported except C_GetFunctionList (mock_cryptoki_listonly.map), as p11-kit's proxy module does.
#include "tests/fakes/mock_cryptoki_variant.h"

const MockCryptokiVariant kMockCryptokiVariant{.logout = true};
