# Shared by the install and package tests: a scratch folder, a key file, a cheque, and signing
# answered by a UI script. Every command's failure fails the test.
set -euo pipefail
unset LD_LIBRARY_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CHEQUESIGN_PREFIX="$work/prefix"
export HOME="$work/home"  # nothing may fall back to the real ~/.chequesign

fail() { echo "FAIL: $*" >&2; exit 1; }

# The classes signing needs, registered from the given module folder.
register_modules() {
    (cd "$2" && "$1/regsvr" xmldom.so Base64Lib.so KeyFileSigner.so CommonDialog.so Signing.so signer.so) >/dev/null
}

make_key_file_and_cheque() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=Install-Test \
        -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
    openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.p12" \
        -passout pass:install-pw
    printf '<cheque no="20"><payee>Ann M\xc3\xbcller</payee><amount>7.00</amount></cheque>\n' > "$work/cheque.xml"
    printf '%s\n' 'click cmdBrowse' "file $work/signer.p12" 'type txtPassword install-pw' 'click cmdOK' \
        > "$work/answers"
}

# The library a binary loads for the platform must come from the expected folder.
expect_platform_from() {
    local found
    found=$(ldd "$1" | awk '/libchequesign_platform/ {print $3}')
    [ "$(dirname "$(realpath "$found")")" = "$(realpath "$2")" ] || fail "$1 loads the platform from '$found'"
}
