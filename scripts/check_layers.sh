#!/bin/sh
# Fails when a source file includes across the layers the wrong way.
#
#   scripts/check_layers.sh <layers file> <source root>
#
# The layers file (written by CMake from the kx_module lines) holds one line
# per module: its name, its path below the source root (a folder, or one
# file such as the program's main) and the modules it links. A file belongs
# to the module with the longest path that holds it; it may include headers
# of its own module and of every module its module reaches through the
# links, nothing else. Above the platform no file includes a system header:
# what those headers were used for is offered by the platform's face.
set -eu

layers=$1
root=$2

find "$root/src" -name '*.cpp' -o -name '*.h' | sort | while read -r file; do
  rel=${file#"$root"/}
  grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | sed "s|^|$rel:|"
done | awk -v layers="$layers" '
  BEGIN {
    while ((getline line < layers) > 0) {
      if (line ~ /^#/ || line ~ /^[[:space:]]*$/) continue
      n = split(line, f, " ")
      name = f[1]; path[name] = f[2]; names[++count] = name
      deps[name] = ""
      for (i = 3; i <= n; ++i) deps[name] = deps[name] " " f[i]
    }
    # Headers above the platform may not come from the system.
    split("sys/ linux/ asm/ dirent.h unistd.h fcntl.h malloc.h signal.h termios.h pthread.h " \
          "spawn.h pwd.h grp.h poll.h dlfcn.h utime.h mntent.h errno.h", banned, " ")
  }
  # The module that owns a path below the source root, "" for none.
  function owner(p,    best, bestLength, k, q) {
    best = ""; bestLength = 0
    for (k = 1; k <= count; ++k) {
      q = path[names[k]]
      if ((p == q || index(p, q "/") == 1) && length(q) > bestLength) {
        best = names[k]; bestLength = length(q)
      }
    }
    return best
  }
  # True when module a reaches module b through its links (or is b).
  function reaches(a, b,    seen, queue, head, tail, m, d, n2, k) {
    if (a == b) return 1
    head = 1; tail = 1; queue[1] = a; seen[a] = 1
    while (head <= tail) {
      m = queue[head++]
      n2 = split(deps[m], d, " ")
      for (k = 1; k <= n2; ++k) {
        if (d[k] == b) return 1
        if (!(d[k] in seen)) { seen[d[k]] = 1; queue[++tail] = d[k] }
      }
    }
    return 0
  }
  function isPlatform(m) { return index(path[m], "src/platform") == 1 }
  {
    split($0, parts, ":")
    file = parts[1]; lineNo = parts[2]
    text = substr($0, length(file) + length(lineNo) + 3)
    from = owner(file)
    if (from == "") next
    if (match(text, /"[^"]+"/)) {
      header = substr(text, RSTART + 1, RLENGTH - 2)
      to = owner("src/" header)
      if (to == "") next  # not a header of the program (tests, generated)
      if (!reaches(from, to)) {
        printf "%s:%s: %s (module %s) may not include %s (module %s)\n", file, lineNo, file, from, header, to
        bad = 1
      }
    } else if (!isPlatform(from) && match(text, /<[^>]+>/)) {
      header = substr(text, RSTART + 1, RLENGTH - 2)
      for (k in banned) {
        b = banned[k]
        if (header == b || (b ~ /\/$/ && index(header, b) == 1)) {
          printf "%s:%s: system header <%s> above the platform; use the platform face\n", file, lineNo, header
          bad = 1
        }
      }
    }
  }
  END {
    if (bad) { print "layer check failed"; exit 1 }
    print "layer check passed: " NR " includes"
  }
'
