# cmake --install into a temporary prefix; examples/host built against it with pkg-config signs a
# cheque with a key file through a UI script, and the installed xmlsign verifies the result.
build=$1
source_dir=$2
source "$(dirname "$0")/common.sh"

inst="$work/installed"
cmake --install "$build" --prefix "$inst" >/dev/null

for f in bin/xmlsign bin/reg bin/regsvr bin/comcall lib/chequesign/libchequesign_platform.so \
         lib/chequesign/signer.so include/chequesign/platform/com_services/creation.h \
         lib/pkgconfig/chequesign.pc share/man/man1/xmlsign.1.gz share/man/man1/reg.1.gz \
         share/man/man1/regsvr.1.gz share/man/man1/comcall.1.gz; do
    [ -e "$inst/$f" ] || fail "$f is not installed"
done
for page in "$inst"/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
# Found through RUNPATH relative to each file, never through the build tree.
for f in bin/xmlsign lib/chequesign/signer.so lib/chequesign/Signing.so; do
    runpath=$(readelf -d "$inst/$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    case "$runpath" in
        *"$build"*|"") fail "$f has RUNPATH '$runpath'" ;;
        '$ORIGIN'*) ;;
        *) fail "$f has RUNPATH '$runpath'" ;;
    esac
done
expect_platform_from "$inst/bin/xmlsign" "$inst/lib/chequesign"
expect_platform_from "$inst/lib/chequesign/signer.so" "$inst/lib/chequesign"

export PKG_CONFIG_PATH="$inst/lib/pkgconfig"
c++ -std=c++20 -o "$work/sign_file" "$source_dir/examples/host/sign_file.cpp" \
    $(pkg-config --cflags --libs chequesign)
expect_platform_from "$work/sign_file" "$inst/lib/chequesign"

register_modules "$inst/bin" "$inst/lib/chequesign"
grep -q "$inst/lib/chequesign/signer.so" "$CHEQUESIGN_PREFIX/hklm.hive" || fail "signer.so is not registered from the installed tree"
make_key_file_and_cheque

cd "$work"
# Without a UI the unlock dialog cannot be answered: no file, and the status code says why.
if CHEQUESIGN_UI=none ./sign_file KEYFILE cheque.xml unsigned.xml > none.out 2>&1; then
    fail "signed without a UI"
fi
grep -q '^status [1-9]' none.out || fail "no status code without a UI: $(cat none.out)"
[ ! -e unsigned.xml ] || fail "a failed call wrote its output"

CHEQUESIGN_UI="script:$work/answers" ./sign_file --trace KEYFILE cheque.xml signed.xml > host.out 2>&1 ||
    fail "the host did not sign: $(cat host.out)"
grep -qx 'status 0' host.out || fail "unexpected host output: $(cat host.out)"
[ -s "$inst/lib/chequesign/SignerTrace.txt" ] || fail "no trace beside the installed signer"
"$inst/bin/xmlsign" verify --trusted "$work/cert.pem" signed.xml > verify.out || fail "not valid: $(cat verify.out)"
grep -qx 'valid' verify.out || fail "unexpected verify output: $(cat verify.out)"

# The administrator's prefix as the package leaves it: every user reads it, only root changes it,
# and the control reaches the desktop's tokens through p11-kit's proxy.
proxy=$(sed -n 's/^PROXY=//p' "$build/packaging/postinst")
"$inst/bin/reg" add 'HKLM\SOFTWARE\OVREL\SIGN' /v SigningComponent /t REG_SZ /d "$proxy" /f >/dev/null
chmod 755 "$CHEQUESIGN_PREFIX" && chmod 644 "$CHEQUESIGN_PREFIX/hklm.hive"
if [ "$(id -u)" -eq 0 ]; then
    # This tree's programs have no system-wide default prefix: the user is told the administrator's.
    sign_as_fresh_user "$inst/bin" "CHEQUESIGN_PREFIX=$CHEQUESIGN_PREFIX"
    sign_with_token_as_fresh_user "$inst/bin" "CHEQUESIGN_PREFIX=$CHEQUESIGN_PREFIX"
else
    echo "install test: not root, so no fresh user signs"
fi
