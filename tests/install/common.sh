# Shared by the install and package tests: a scratch folder, a key file, a cheque, and signing
# answered by a UI script. Every command's failure fails the test.
set -euo pipefail
unset LD_LIBRARY_PATH

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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

# A fresh user who is not root (added here as $fresh_user, removed on exit), with nothing set up
# but the VAR=value words given: signs the cheque with the key file through BIN/xmlsign, traced, the
# unlock dialog answered by a UI script, and the result verifies against the key file's
# certificate. The user's key store and trace land in the user's own folders; the machine scope is
# left as it was, and doctor shows nothing that fails.
sign_as_fresh_user() {
    local bin=$1
    shift
    command -v useradd >/dev/null || PATH=$PATH:/usr/sbin:/sbin
    fresh_user="cs$$"
    local user=$fresh_user
    useradd -m -s /bin/sh "$user" || fail "cannot add the user $user"
    trap "userdel -r '$user' >/dev/null 2>&1 || true; rm -rf '$work'" EXIT
    local home
    home=$(getent passwd "$user" | cut -d: -f6)
    chmod 755 "$work"
    install -o "$user" -m 600 "$work/signer.p12" "$work/cheque.xml" "$work/cert.pem" "$home/"
    printf '%s\n' 'click cmdBrowse' "file $home/signer.p12" 'type txtPassword install-pw' 'click cmdOK' |
        install -o "$user" -m 600 /dev/stdin "$home/answers"
    local machine_before
    machine_before=$(cat "$CHEQUESIGN_PREFIX"/hklm.hive | sha256sum)
    local as_user=(runuser -l "$user" -c)
    "${as_user[@]}" "env $* CHEQUESIGN_UI=script:$home/answers $bin/xmlsign sign --keystore FILE --trace -o signed.xml cheque.xml" \
        > "$work/user-sign.out" 2>&1 || fail "the fresh user did not sign: $(cat "$work/user-sign.out")"
    "${as_user[@]}" "env $* $bin/xmlsign verify --trusted cert.pem signed.xml" > "$work/user-verify.out" 2>&1 ||
        fail "the fresh user's cheque is not valid: $(cat "$work/user-verify.out")"
    grep -qx valid "$work/user-verify.out" || fail "unexpected verify output: $(cat "$work/user-verify.out")"
    [ -s "$home/.local/state/chequesign/SignerTrace.txt" ] || fail "no trace in the fresh user's state folder"
    [ "$(stat -c '%U %a' "$home/.chequesign/keys")" = "$user 700" ] || fail "no private key store in the user scope"
    [ "$(cat "$CHEQUESIGN_PREFIX"/hklm.hive | sha256sum)" = "$machine_before" ] || fail "the user changed the machine scope"
    "${as_user[@]}" "env $* $bin/xmlsign doctor" > "$work/user-doctor.out" 2>&1 ||
        fail "doctor fails for the fresh user: $(cat "$work/user-doctor.out")"
    # No token is set up yet, and the control points at p11-kit's proxy: nothing fails all the same.
    ! grep '^FAIL' "$work/user-doctor.out" ||
        fail "doctor finds a problem for the fresh user: $(cat "$work/user-doctor.out")"
    grep -q "^OK   logs: written in $home/.local/state/chequesign" "$work/user-doctor.out" ||
        fail "doctor does not say where the fresh user's logs go: $(cat "$work/user-doctor.out")"
}

# The fresh user of sign_as_fresh_user makes a SoftHSM2 token of their own (user_token.sh) and, with
# nothing else set up but SOFTHSM2_CONF and the VAR=value words given, signs the cheque with it
# through BIN/xmlsign and p11-kit's proxy, which the administrator named as SigningComponent. The
# result verifies against the token's certificate, and doctor finds nothing that fails.
sign_with_token_as_fresh_user() {
    local bin=$1
    shift
    local home
    home=$(getent passwd "$fresh_user" | cut -d: -f6)
    local as_user=(runuser -l "$fresh_user" -c)
    "${as_user[@]}" "bash -s" < "$tests_dir/user_token.sh" > "$work/token.out" 2>&1 ||
        fail "the fresh user could not make a token: $(cat "$work/token.out")"
    local token="env $* SOFTHSM2_CONF=$home/softhsm/softhsm2.conf"
    "${as_user[@]}" "cd softhsm && $token CHEQUESIGN_UI=script:$home/softhsm/pin-answers $bin/xmlsign sign -o signed.xml cheque.xml" \
        > "$work/token-sign.out" 2>&1 || fail "the fresh user did not sign with the token: $(cat "$work/token-sign.out")"
    "${as_user[@]}" "cd softhsm && env $* $bin/xmlsign verify --trusted cert.pem signed.xml" > "$work/token-verify.out" 2>&1 ||
        fail "the token's signature is not valid: $(cat "$work/token-verify.out")"
    grep -qx valid "$work/token-verify.out" || fail "unexpected verify output: $(cat "$work/token-verify.out")"
    "${as_user[@]}" "$token $bin/xmlsign doctor" > "$work/token-doctor.out" 2>&1 ||
        fail "doctor fails for the fresh user with a token: $(cat "$work/token-doctor.out")"
}
