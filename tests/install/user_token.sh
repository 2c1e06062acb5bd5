# A SoftHSM2 token of the calling user's own, made under $HOME/softhsm with nothing else set up:
# its configuration softhsm2.conf (SOFTHSM2_CONF must name it when signing), one token "own-token"
# with the user PIN 2468 holding an RSA key and its self-signed certificate cert.pem, the UI script
# pin-answers that types the PIN into the control's dialog, and a cheque.xml to sign. Run it as
# that user: bash -s < user_token.sh. SoftHSM2's own p11-kit module file lets p11-kit's proxy reach
# the token.
set -euo pipefail
dir=$HOME/softhsm
mkdir -p "$dir/tokens"
cd "$dir"
export SOFTHSM2_CONF=$dir/softhsm2.conf
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir" > softhsm2.conf
softhsm2-util --init-token --free --label own-token --so-pin 12345678 --pin 2468 >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj /CN=Token-User -keyout key.pem -out cert.pem 2>/dev/null
openssl x509 -in cert.pem -outform DER -out cert.der
softhsm2-util --import key.pem --token own-token --label key --id 01 --pin 2468 >/dev/null
rm key.pem
pkcs11-tool --module /usr/lib/softhsm/libsofthsm2.so --token-label own-token --login --pin 2468 \
    --write-object cert.der --type cert --id 01 --label cert >/dev/null 2>&1
printf '%s\n' 'type 201 2468' 'click OK' > pin-answers
printf '<cheque no="3"><payee>Own Token</payee><amount>3.00</amount></cheque>\n' > cheque.xml
