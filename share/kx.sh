# kx: starts kx2 and lets the shell follow it into the directory it was
# left in. For bash, zsh and dash (any POSIX shell with functions): source
# this file from ~/.bashrc, ~/.zshrc or the file named by ENV, e.g.
#   . /usr/local/share/kavorex/kx.sh
# then start the file manager as "kx" instead of "kx2".
#
# kx2 writes the line "cd -- '<dir>'" into __kxcd.cmd beside its setup
# file: in $KAVOREX (its first element) when that names a directory;
# otherwise in the directory of the program file when that is the user's
# own and writable; otherwise in ${XDG_CONFIG_HOME:-$HOME/.config}/kavorex.
# The function looks in the same place, removes a file left from an
# earlier run before it starts kx2, and uses the new one only when kx2
# ended normally.
kx() {
  __kx_dir=${KAVOREX:-}
  __kx_dir=${__kx_dir%%;*}
  if [ -z "$__kx_dir" ] || [ ! -d "$__kx_dir" ]; then
    __kx_dir=
    if [ -z "${KAVOREX:-}" ]; then
      __kx_prog=$(command -v kx2 2>/dev/null)
      case $__kx_prog in
        /usr/* | /bin/* | /sbin/* | /opt/*) ;;
        /*/*) __kx_prog=${__kx_prog%/*}; [ -w "$__kx_prog" ] && __kx_dir=$__kx_prog ;;
      esac
    fi
    [ -n "$__kx_dir" ] || __kx_dir=${XDG_CONFIG_HOME:-$HOME/.config}/kavorex
  fi
  __kx_file=$__kx_dir/__kxcd.cmd
  rm -f -- "$__kx_file"
  command kx2 "$@"
  __kx_status=$?
  if [ "$__kx_status" -eq 0 ] && [ -f "$__kx_file" ]; then
    . "$__kx_file"
    rm -f -- "$__kx_file"
  fi
  set -- "$__kx_status"
  unset __kx_dir __kx_prog __kx_file __kx_status
  return "$1"
}
