#!/bin/sh
# expect_stored.sh DUMP KEY=VALUE...: each key's stored value in a store dump
# (the runner's --dump-store) begins with VALUE. Names what differs.
dump=$1
shift
status=0
for pair in "$@"; do
  key=${pair%%=*}
  want=${pair#*=}
  got=$(grep -A2 "^  \"$key\": {" "$dump" | sed -n 's/^ *"value": \(.*\)$/\1/p' | head -n 1)
  case "$got" in
    "$want"*) ;;
    *) echo "stored $key is '$got', expected '$want'"; status=1 ;;
  esac
done
[ $status = 0 ] && echo "every stored value as expected"
exit $status
