#!/usr/bin/env bash
# scripts/check-includes: passes on the project, and fails on trees made to
# break each rule on purpose (a header loop, directly and through a third
# header; a translator utility that includes the document), naming the files.
set -uo pipefail
root="$1"
check="$root/scripts/check-includes"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
expect() { # expect <0|1> <tree> <text the message must hold>
  local want="$1" tree="$2" text="$3" out status
  out="$("$check" --root "$tree" 2>&1)"
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $tree: status $status (want $want), output: $out" >&2
    failures=$((failures + 1))
  fi
}
tree() { # tree <name> <file>=<includes;...> ...
  local dir="$scratch/$1"; shift
  for spec in "$@"; do
    local file="${spec%%=*}" list="${spec#*=}"
    mkdir -p "$dir/$(dirname "$file")"
    : >"$dir/$file"
    IFS=';' read -ra names <<<"$list"
    for name in "${names[@]}"; do [ -n "$name" ] && echo "#include \"$name\"" >>"$dir/$file"; done
  done
  echo "$dir"
}

expect 0 "$root" ""
expect 0 "$(tree clean producer/a.h=producer/b.h producer/b.h= document/c.h=producer/a.h \
  document/c.cpp=document/c.h\;brep/d.h brep/d.h=document/c.h producer/producer_impl.cpp=document/c.h)" ""
expect 1 "$(tree direct document/part.h=pmi/scope.h pmi/scope.h=document/part.h)" \
  "header include cycle: document/part.h -> pmi/scope.h -> document/part.h"
expect 1 "$(tree through brep/x.h=brep/y.h brep/y.h=pmi/z.h pmi/z.h=brep/x.h)" \
  "header include cycle: brep/x.h -> brep/y.h -> pmi/z.h -> brep/x.h"
expect 1 "$(tree self producer/s.h=producer/s.h)" "header include cycle: producer/s.h -> producer/s.h"
expect 1 "$(tree upward producer/change_key.cpp=document/f.h document/f.h=)" \
  "producer/change_key.cpp: a translator utility includes document/f.h"
# A loop of source files is no header loop.
expect 0 "$(tree sources document/a.cpp=document/b.h document/b.h=)" ""
exit $((failures > 0))
