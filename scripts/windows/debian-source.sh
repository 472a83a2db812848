# What the scripts that build Debian's libraries for Windows share (sourced,
# not run): the deb-src entries apt-get source needs, and the fetching of a
# source package.

# Adds a deb-src twin of the machine's deb entries when there is none;
# `what` names the sources in the message for a user who is not root.
need_deb_src() { # what
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null &&
     ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "Für die Quellen von $1 fehlt ein deb-src-Eintrag; bitte einmal als root ausführen." >&2
      exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/tabulon-deb-src.sources
    apt-get update -qq
  fi
}

# Downloads the source of `package` into the current folder unless it is
# there: the newest version a mirror serves (a security update's source may
# not have reached every mirror yet).
fetch_source() { # package
  if ls "$1"_*.dsc >/dev/null 2>&1; then
    return
  fi
  apt-get source --download-only "$1" >/dev/null 2>&1 && return
  local version
  for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
    apt-get source --download-only "$1=$version" >/dev/null 2>&1 && return
  done
  echo "Die Quelle von $1 ist nicht zu bekommen." >&2
  exit 1
}
