# The Debian package made from the built tree: its files, dependencies and maintainer scripts, and
# its tools unpacked into a folder signing and verifying against a temporary prefix.
build=$1
source_dir=$2
source "$(dirname "$0")/common.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
debs=("$work"/pkg/chequesign_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no package: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = chequesign ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libstdc++6 libssl3 libxml2; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/xmlsign ./usr/bin/reg ./usr/bin/regsvr ./usr/bin/comcall \
         ./usr/lib/chequesign/libchequesign_platform.so ./usr/lib/chequesign/signer.so \
         ./usr/lib/chequesign/Signing.so ./usr/lib/chequesign/xmldom.so ./usr/lib/chequesign/Base64Lib.so \
         ./usr/lib/chequesign/KeyFileSigner.so ./usr/lib/chequesign/CommonDialog.so ./usr/lib/chequesign/chequesign_ui_gui.so \
         ./usr/include/chequesign/platform/com_services/creation.h ./usr/lib/pkgconfig/chequesign.pc \
         ./usr/share/man/man1/xmlsign.1.gz ./usr/share/man/man1/reg.1.gz \
         ./usr/share/man/man1/regsvr.1.gz ./usr/share/man/man1/comcall.1.gz; do
    grep -qx -- "$f" <<<"$contents" || fail "$f is not in the package"
done
! grep -E '_tests$|mock|fake' <<<"$contents" || fail "test programs in the package"

dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    [ -x "$work/control/$script" ] || fail "no executable $script"
    sh -n "$work/control/$script" || fail "$script does not parse"
done
grep -q 'CHEQUESIGN_PREFIX="$PREFIX" .*/usr/bin/regsvr \$MODULES' "$work/control/postinst" || fail "postinst does not register"
grep -q 'CHEQUESIGN_PREFIX="$PREFIX" .*/usr/bin/regsvr /u \$MODULES' "$work/control/prerm" || fail "prerm does not unregister"
grep -q '^PREFIX=/var/lib/chequesign$' "$work/control/postinst" || fail "postinst prefix"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ ", $recommends," == *", p11-kit-modules,"* ]] || fail "Recommends lacks p11-kit-modules: $recommends"
proxy=$(sed -n 's/^PROXY=//p' "$work/control/postinst")
[[ "$proxy" == /usr/lib/*/p11-kit-proxy.so || "$proxy" == /usr/lib/p11-kit-proxy.so ]] ||
    fail "postinst names no p11-kit proxy: '$proxy'"

root="$work/root"
dpkg-deb -x "$deb" "$root"
expect_platform_from "$root/usr/bin/xmlsign" "$root/usr/lib/chequesign"
register_modules "$root/usr/bin" "$root/usr/lib/chequesign"
make_key_file_and_cheque
cd "$work"
"$root/usr/bin/xmlsign" doctor > doctor.out || true  # no token here: only the class lines matter
grep -q '^OK .*signer.clsXMLsigning' doctor.out || fail "doctor does not find the signer: $(cat doctor.out)"
CHEQUESIGN_UI="script:$work/answers" "$root/usr/bin/xmlsign" sign --keystore FILE -o signed.xml cheque.xml ||
    fail "the unpacked xmlsign did not sign"
"$root/usr/bin/xmlsign" verify --trusted "$work/cert.pem" signed.xml | grep -qx valid || fail "the signed cheque is not valid"
