// The key-file signer's reading of a PKCS#12 file on any content, with the password "secret":
// it opens the file or refuses it, and a key it opens signs. Seeds are real key files made with
// that password, so the fuzzer gets past the MAC check and into the bags.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/keyfilesigner/key_file.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "components/keyfilesigner/library_context.h"
#include "components/keyfilesigner/rsa_sha1.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::InputFile input("fuzz_pkcs12", "key.p12");
    input.Write(data, size);

    keyfilesigner::KeyPair pair;
    std::string otherKeys;
    const short result = keyfilesigner::OpenKeyFile(input.path(), u"secret", &pair, &otherKeys);
    if (result != keyfilesigner::kSignOk) {
        if (result != keyfilesigner::kSignBadKeyFile && result != keyfilesigner::kSignBadPassword) std::abort();
        return 0;
    }
    // An opened file gives an RSA key with its certificate, which signs.
    if (!pair.key || !pair.certificate || !otherKeys.empty() || !keyfilesigner::IsRsaKey(pair.key.get())) std::abort();
    std::string signature;
    keyfilesigner::SignSha1(keyfilesigner::LibraryContext(), pair.key.get(), "text", &signature);
    return 0;
}
