# Every ELF program and module built in the tree searches for libraries only in absolute folders
# or folders relative to itself ($ORIGIN): an empty, "." or other relative RUNPATH or RPATH entry
# would make it load libraries from whatever folder it is started in.
build=$1
status=0
checked=0
while IFS= read -r -d '' f; do
    [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    while IFS= read -r line; do
        path=$(sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]$/\2/p' <<<"$line")
        rest=$path
        while :; do
            entry=${rest%%:*}
            case "$entry" in
                /*|'$ORIGIN'|'$ORIGIN/'*|'${ORIGIN}'|'${ORIGIN}/'*) ;;
                *) echo "${f#"$build"/}: search path '$path' has the entry '$entry'"; status=1 ;;
            esac
            [ "$rest" = "${rest#*:}" ] && break
            rest=${rest#*:}
        done
    done < <(readelf -d "$f" | grep -E '\((RUNPATH|RPATH)\)')
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -path '*/CMakeFiles/*' -prune -o \
             -type f \( -perm -u+x -o -name '*.so' \) -print0)
[ "$checked" -gt 0 ] || { echo "no built program found in $build"; exit 1; }
echo "$checked programs and modules checked"
exit $status
