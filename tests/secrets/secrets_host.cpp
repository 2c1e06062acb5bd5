// A host that signs twice the way a client of the component does: once on the token through the
// smart-card signer (the PIN typed into the control's dialog), once with a key file through the
// unlock dialog (its password typed there), both answered by the UI script that CHEQUESIGN_UI
// names, with tracing on. It then says "signed" and waits for its standard input to close, so
// that a test can take its core dump right after the signing.
//   secrets_host COMPONENT_FOLDER
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/com/variant_owner.h"
#include "platform/com_services/creation.h"
#include "signer/clsSmartCard.h"
#include "signer/clsSoftware.h"
#include "signer/component_folder.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"

namespace {

bool Sign(signer::clsIcrypto& signer) {
    std::u16string data = u"<SignedInfo>cheque 42</SignedInfo>";
    std::u16string alg = u"rsa-sha1";
    com::Variant value, certificate;
    return signer.signing(data, alg, *value.put(), *certificate.put());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    signer::SetComponentFolderForTesting(std::string(argv[1]));
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    signer::gblnTrace = true;
    if (!signer::modGeneral::TraceOpen()) return 4;
    bool ok;
    {
        signer::clsSmartCard card;
        signer::clsSoftware keyFile;
        ok = Sign(card) && Sign(keyFile);
    }
    signer::modGeneral::TraceClose();
    std::printf("%s\n", ok ? "signed" : "failed");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    CoUninitialize();
    return ok ? 0 : 1;
}
