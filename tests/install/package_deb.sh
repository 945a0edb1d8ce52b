#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what dpkg-deb says about it: the
# dependencies found from the linked libraries, and the files of an installation with
# the copyright, the changelog and the manual pages. lintian must find no error and no
# warning.
# Usage: package_deb.sh BUILD_DIR
set -uo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
fi
deb=$(ls "$out"/vornaly_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "FAILED: no vornaly_*.deb in $out"
    exit 1
fi
echo "package: $(basename "$deb")"

failed=0
info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
echo "Depends: $depends"
# Package names alone, one a line, without their versions.
packages=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libphysfs1 libepoxy0 libspng0 libgl1-mesa-dri; do
    if ! grep -qxF "$library" <<<"$packages"; then
        echo "FAILED: Depends lacks $library"
        failed=$((failed + 1))
    fi
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for file in ./usr/bin/vornaly ./usr/bin/vornaly-render ./usr/share/vornaly/Graphics.paq ./usr/share/vornaly/Sound.paq \
    ./usr/share/vornaly/LICENSE-DejaVu.txt ./usr/share/vornaly/pix/glow.png \
    ./usr/share/applications/art.vornaly.Vornaly.desktop ./usr/share/metainfo/art.vornaly.Vornaly.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/art.vornaly.Vornaly.png \
    ./usr/share/icons/hicolor/256x256/apps/art.vornaly.Vornaly.png ./usr/share/vornaly/vornaly-icon.png \
    ./usr/share/doc/vornaly/copyright ./usr/share/doc/vornaly/changelog.Debian.gz \
    ./usr/share/man/man1/vornaly.1.gz ./usr/share/man/man1/vornaly-render.1.gz; do
    if ! grep -qxF "$file" <<<"$contents"; then
        echo "FAILED: the package lacks $file"
        failed=$((failed + 1))
    fi
done
# Only the program's own files: no tests, tools or libraries of the build.
strays=$(grep -vE '^\./usr/(bin/vornaly(-render)?|share/(vornaly|applications|metainfo|icons|doc/vornaly)(/.*)?|share/man/man1/vornaly(-render)?\.1\.gz|share/lintian/overrides/vornaly)$|/$|^\./(usr/(bin|share)?)?$' <<<"$contents")
if [ -n "$strays" ]; then
    echo "FAILED: files that do not belong in the package:"
    echo "$strays"
    failed=$((failed + 1))
fi

# The manual pages give every option and key that their program's --help lists a paragraph
# of its own: the help's first column is a tag of the page as man shows it.
for program in vornaly vornaly-render; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/man/man1/$program.1.gz" >"$out/$program.1.gz"
    page=$(LC_ALL=C MANWIDTH=200 man -l "$out/$program.1.gz" 2>/dev/null)
    labels=$("$build/run/$program" --help | sed -n 's/^  \(.*[^ ]\)  .*/\1/p' | sed 's/  .*//')
    [ -n "$page" ] && [ -n "$labels" ] || {
        echo "FAILED: no manual page or no help for $program"
        failed=$((failed + 1))
    }
    while IFS= read -r label; do
        pattern=$(sed 's/[][\.|$*+?(){}^]/\\&/g' <<<"$label")
        if ! grep -qE "^       $pattern( +|$)" <<<"$page"; then
            echo "FAILED: the manual page of $program lacks $label"
            failed=$((failed + 1))
        fi
    done <<<"$labels"
done

# lintian's verdict: informational tags are fine, errors and warnings are not.
if ! command -v lintian >/dev/null; then
    echo "FAILED: lintian is not installed (scripts/setup.sh installs it)"
    failed=$((failed + 1))
else
    lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
    cat "$out/lintian.log"
    if grep -qE '^[EW]: ' "$out/lintian.log"; then
        echo "FAILED: lintian reports errors or warnings"
        failed=$((failed + 1))
    fi
fi
echo "package test: $failed failed"
exit $((failed != 0))
