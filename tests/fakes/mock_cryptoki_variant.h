// What sets one variant of the scriptable Cryptoki module apart from the others, as far as its
// code goes: each variant's own small source defines it, the shared core reads it. Which names a
// variant exports is its version script's business.
#pragma once

struct MockCryptokiVariant {
    bool logout;  // the token has C_Logout (in its function list)
};

extern const MockCryptokiVariant kMockCryptokiVariant;
