#!/usr/bin/env bash
# Registers MervoTape and Klavo with the desktop for the current user: launcher entries in
# $XDG_DATA_HOME/applications and their icons in $XDG_DATA_HOME/icons/hicolor, pointing at the
# program directory (build/MervoTape unless another is given). --uninstall takes them away.
#
#   scripts/install-desktop.sh [--uninstall] [PROGRAM_DIR]
set -euo pipefail

uninstall=0
if [[ ${1:-} == --uninstall ]]; then
  uninstall=1
  shift
fi
if [[ $# -gt 1 || ${1:-} == -* ]]; then
  echo "usage: $0 [--uninstall] [PROGRAM_DIR]" >&2
  exit 2
fi

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data_home/applications
icons=$data_home/icons/hicolor
programs=("MervoTape:mervotape" "Klavo:klavo")

refresh_caches() {
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$applications" || true
  fi
  if command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -f -t "$icons" 2>/dev/null || true
  fi
}

if [[ $uninstall == 1 ]]; then
  for program in "${programs[@]}"; do
    icon=${program#*:}
    rm -f "$applications/$icon.desktop"
    find "$icons" -path "*/apps/$icon.*" -delete 2>/dev/null || true
  done
  [[ -d $applications ]] && refresh_caches
  echo "Removed the MervoTape and Klavo launchers."
  exit 0
fi

program_dir=${1:-$(dirname "$0")/../build/MervoTape}
if [[ ! -d $program_dir/desktop ]]; then
  echo "$0: $program_dir has no desktop folder; build the programs first" >&2
  exit 1
fi
program_dir=$(cd "$program_dir" && pwd -P)
if [[ $program_dir == *[[:cntrl:]]* ]]; then
  echo "$0: the program directory's name holds a control character" >&2
  exit 1
fi

# Replacement texts are quoted throughout: unquoted, bash would read backslashes and "&" in
# them as pattern syntax.
bs='\'
# A value of a launcher entry: backslashes doubled.
entry_string() { printf '%s' "${1//"$bs"/"$bs$bs"}"; }
# The program as one quoted argument of Exec: inside the quotes \ " ` $ are escaped and % is
# doubled, then the whole is a string value like any other.
exec_argument() {
  local quoted=$1 c
  quoted=${quoted//"$bs"/"$bs$bs"}
  for c in '"' '`' '$'; do
    quoted=${quoted//"$c"/"$bs$c"}
  done
  quoted=${quoted//%/%%}
  entry_string "\"$quoted\""
}

mkdir -p "$applications"
installed=()
for program in "${programs[@]}"; do
  name=${program%%:*}
  icon=${program#*:}
  template=$program_dir/desktop/$name.desktop.in
  [[ -x $program_dir/$name && -f $template ]] || continue
  entry=$applications/$icon.desktop
  exec_line="Exec=$(exec_argument "$program_dir/$name")"
  dir_value=$(entry_string "$program_dir")
  {
    while IFS= read -r line; do
      case $line in
        Exec=*) printf '%s\n' "$exec_line" ;;
        *) printf '%s\n' "${line//@PROGRAM_DIR@/"$dir_value"}" ;;
      esac
    done <"$template"
  } >"$applications/.$icon.desktop"
  # Checked under its final extension, but hidden until it passes.
  if command -v desktop-file-validate >/dev/null &&
    ! desktop-file-validate "$applications/.$icon.desktop"; then
    rm -f "$applications/.$icon.desktop"
    exit 1
  fi
  mv "$applications/.$icon.desktop" "$entry"
  (cd "$program_dir/desktop/icons/hicolor" &&
    find . -path "*/apps/$icon.*" -print0 | while IFS= read -r -d '' file; do
      mkdir -p "$icons/$(dirname "$file")"
      cp "$file" "$icons/$file"
    done)
  installed+=("$name")
done

if [[ ${#installed[@]} == 0 ]]; then
  echo "$0: no program to register in $program_dir" >&2
  exit 1
fi
refresh_caches
echo "Registered ${installed[*]} from $program_dir for $(id -un)."
