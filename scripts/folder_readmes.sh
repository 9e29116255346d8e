#!/bin/sh
# The README of every folder below src/: one line per file, the file's name
# and its purpose, taken from the first sentence of the comment that opens
# its header (a source file without a header speaks for itself).
#
#   scripts/folder_readmes.sh write [root]   writes src/**/README.md
#   scripts/folder_readmes.sh check [root]   fails when a header does not
#                                            open with that comment, and
#                                            names the READMEs out of date
set -eu

mode=${1:-check}
root=${2:-.}

# The first sentence of the comment block that opens a file, "" without one.
purpose() {
  awk '
    NR == 1 && !/^\/\/ *[^ ]/ { exit }
    !/^\/\// { exit }
    { sub(/^\/\/ ?/, ""); text = text (text == "" ? "" : " ") $0 }
    END {
      if (match(text, /\.( |$)/)) text = substr(text, 1, RSTART)
      print text
    }
  ' "$1"
}

readme() {
  dir=$1
  printf '# %s\n\n' "${dir#"$root"/}"
  printf 'One line per file, made by `sh scripts/folder_readmes.sh write` from the comment\n'
  printf 'that opens each header; run it again after adding or renaming a file.\n\n'
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    case $name in
      *.cpp) [ -f "$dir/${name%.cpp}.h" ] && continue ;;
    esac
    text=$(purpose "$file")
    printf -- '- `%s` — %s\n' "$name" "${text:-(no opening comment)}"
  done
}

status=0
for dir in $(find "$root/src" -type d | sort); do
  ls "$dir"/*.h "$dir"/*.cpp > /dev/null 2>&1 || continue
  for header in "$dir"/*.h; do
    [ -f "$header" ] || continue
    if [ -z "$(purpose "$header")" ]; then
      echo "${header#"$root"/}:1: the header does not open with a comment that says what it is for"
      status=1
    fi
  done
  case $mode in
    write) readme "$dir" > "$dir/README.md" ;;
    check)
      if ! readme "$dir" | cmp -s - "$dir/README.md"; then
        echo "note: ${dir#"$root"/}/README.md is out of date (sh scripts/folder_readmes.sh write)"
      fi
      ;;
    *) echo "usage: $0 write|check [root]" >&2; exit 2 ;;
  esac
done
[ $status -eq 0 ] && echo "every header says what it is for"
exit $status
