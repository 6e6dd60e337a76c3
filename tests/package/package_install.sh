#!/usr/bin/env bash
# Builds the package with scripts/package, has lintian check it, installs it with apt-get, starts
# the installed program offscreen with an arquivo.ini of a temporary user that logs in by itself
# to a company database of the test server, checks that the program brought that database's
# schema up to date and logs under the user's data folder, then purges the package.
#
#   package_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$1
BUILD=$2
PKG=quorvane-integracao

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: installing a package needs root; run this test as root to check the package."
    exit 77
fi
for v in QV_TEST_PGHOST QV_TEST_PGPORT QV_TEST_PGUSER QV_TEST_PGPASSWORD; do
    [ -n "${!v:-}" ] || { echo "no test server: $v is not set (scripts/test sets it)" >&2; exit 1; }
done
if dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null | grep -q 'ok installed'; then
    echo "$PKG is already installed on this machine; purge it before this test" >&2
    exit 1
fi

WORK=$(mktemp -d /tmp/qv-package.XXXXXX)
chmod 755 "$WORK" # apt's download user reads the package from here
DB=qv_pacote_$$
PROGRAM_PID=""
export PGPASSWORD=$QV_TEST_PGPASSWORD
psql_test() {
    psql -X -q -tA -v ON_ERROR_STOP=1 -h "$QV_TEST_PGHOST" -p "$QV_TEST_PGPORT" -U "$QV_TEST_PGUSER" "$@"
}
cleanup() {
    local status=$?
    if [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
        kill -KILL "$PROGRAM_PID" 2>/dev/null || true
        wait "$PROGRAM_PID" 2>/dev/null || true
    fi
    if dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null | grep -q 'installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PKG" >/dev/null 2>&1 || status=1
    fi
    psql_test -d postgres -c "drop database if exists $DB with (force)" >/dev/null 2>&1 || true
    rm -rf "$WORK"
    exit $status
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "== scripts/package"
deb=$(QV_BUILD_DIR="$BUILD" "$SRC/scripts/package" --output "$WORK")
[ -f "$deb" ] || fail "scripts/package made no package"
chmod 644 "$deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/QuorvaneIntegracao ./usr/bin/quorvane-relatorio ./usr/bin/quorvane-db \
    ./etc/quorvane-integracao/defaults.ini ./etc/xdg/autostart/quorvane-integracao.desktop \
    ./usr/share/applications/quorvane-integracao.desktop ./lib/systemd/system/quorvane-integracao.service \
    ./usr/share/icons/hicolor/scalable/apps/quorvane-integracao.svg; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
! grep -Eq 'ifood-sim|controls-demo|/tst_' <<<"$contents" || fail "the package holds a test program"
depends=$(dpkg-deb --field "$deb" Depends)
for d in libqt6sql6-psql fonts-liberation2 qt6-translations-l10n libqt6multimedia6 libqt6core6 libc6; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

echo "== lintian"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"

echo "== apt-get install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
getent passwd "$PKG" >/dev/null || fail "no service user"
getent group "$PKG-leitores" >/dev/null || fail "no readers' group"
# The desktop users' group reads defaults.ini, and only the service reads its own arquivo.ini.
[ "$(stat -c '%a %U:%G' /etc/quorvane-integracao/defaults.ini)" = "440 $PKG:$PKG-leitores" ] ||
    fail "defaults.ini is $(stat -c '%a %U:%G' /etc/quorvane-integracao/defaults.ini)"
[ "$(stat -c '%a %U:%G %s' /etc/quorvane-integracao/arquivo.ini)" = "640 root:$PKG 0" ] ||
    fail "the service's arquivo.ini is $(stat -c '%a %U:%G %s' /etc/quorvane-integracao/arquivo.ini)"
grep -q '^/etc/quorvane-integracao/defaults.ini$' "/var/lib/dpkg/info/$PKG.conffiles" ||
    fail "defaults.ini is no conffile"
# scripts/lib/deps.sh installs systemd, so the unit is always checked.
state=$(systemctl is-enabled "$PKG.service" 2>/dev/null || true)
[ "$state" = disabled ] || fail "the service is '$state', not disabled"
systemd-analyze verify "/lib/systemd/system/$PKG.service" || fail "systemd-analyze refuses the unit"
# The hardened unit scores about 1.3; 2.0 leaves room for systemd's own changes of weights.
systemd-analyze security --offline=yes --threshold=20 "/lib/systemd/system/$PKG.service" >/dev/null ||
    fail "the unit's exposure is above 2.0: $(systemd-analyze security --offline=yes \
        "/lib/systemd/system/$PKG.service" | tail -1)"

echo "== an upgrade after defaults.ini was deleted"
rm /etc/quorvane-integracao/defaults.ini
dpkg -i "$deb" >/dev/null || fail "the upgrade failed without defaults.ini"
[ ! -e /etc/quorvane-integracao/defaults.ini ] || fail "the upgrade brought back the deleted defaults.ini"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./etc/quorvane-integracao/defaults.ini >/etc/quorvane-integracao/defaults.ini
dpkg -i "$deb" >/dev/null || fail "the upgrade failed"
[ "$(stat -c '%a %U:%G' /etc/quorvane-integracao/defaults.ini)" = "440 $PKG:$PKG-leitores" ] ||
    fail "after the upgrade defaults.ini is $(stat -c '%a %U:%G' /etc/quorvane-integracao/defaults.ini)"

echo "== the installed program against the test server"
QV_ADMIN_PASSWORD=adm-$$ /usr/bin/quorvane-db create "$DB" --host "$QV_TEST_PGHOST" --port "$QV_TEST_PGPORT" \
    --user "$QV_TEST_PGUSER" --admin-user admin --demo-company >/dev/null
[ -z "$(psql_test -d "$DB" -c "select to_regclass('integracao')")" ] || fail "the new database has integracao already"
home=$WORK/home
mkdir -p "$home/config/quorvane-integracao" "$home/run"
chmod 700 "$home/run"
cat >"$home/config/quorvane-integracao/arquivo.ini" <<INI
[bd]
host=$QV_TEST_PGHOST
nome=$DB
usuario=admin
senha=adm-$$

[dadosbanco]
login=$QV_TEST_PGUSER
senha=$QV_TEST_PGPASSWORD
porta=$QV_TEST_PGPORT

[ifood]
url=http://127.0.0.1:9
som=$WORK/sem-som.wav
INI
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$home" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
    /usr/bin/QuorvaneIntegracao >"$WORK/program.out" 2>&1) &
PROGRAM_PID=$!
# After the login and the schema update, the main window's new-order sound logs the missing
# file of arquivo.ini. Seconds; two minutes is for a loaded machine.
LOG=$home/data/quorvane-integracao/QuorvaneIntegracao.log
for _ in $(seq 1 240); do
    ! grep -qs 'sem-som.wav' "$LOG" || break
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.5
done
grep -qs 'sem-som.wav' "$LOG" || { cat "$WORK/program.out" >&2; fail "no log of the main window in $LOG"; }
if [ -z "$(psql_test -d "$DB" -c "select to_regclass('integracao')")" ] ||
    [ -z "$(psql_test -d "$DB" -c "select versaobanco from configuracao where versaobanco <> '' limit 1")" ]; then
    fail "the installed program did not update the company database"
fi
echo "schema version: $(psql_test -d "$DB" -c 'select versaobanco from configuracao limit 1')"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended: $(cat "$WORK/program.out")"
kill -TERM "$PROGRAM_PID"
wait "$PROGRAM_PID" 2>/dev/null || true
PROGRAM_PID=""
! ls /usr/bin/*.log /usr/bin/LOG >/dev/null 2>&1 || fail "a log beside the program in /usr/bin"

echo "== the installed service, as its own user, with the files the package gave it"
state=$WORK/servico
install -d -m 0700 -o "$PKG" -g "$PKG" "$state" "$state/run"
# The desktop user's settings; the redirection keeps the mode and group the package gave.
cat "$home/config/quorvane-integracao/arquivo.ini" >/etc/quorvane-integracao/arquivo.ini
servico() {
    (cd / && exec runuser -u "$PKG" -- env -i PATH=/usr/bin:/bin HOME="$state" STATE_DIRECTORY="$state" \
        XDG_RUNTIME_DIR="$state/run" timeout 120 /usr/bin/QuorvaneIntegracao --servico) \
        >"$WORK/servico.out" 2>"$WORK/servico.err"
}
# Logged in and its database current, it stops where a person must activate iFood.
status=0
servico || status=$?
[ $status -eq 2 ] && grep -q 'não está ativada' "$WORK/servico.err" ||
    fail "the service ended with $status: $(cat "$WORK/servico.out" "$WORK/servico.err")"
chmod 0644 /etc/quorvane-integracao/arquivo.ini
status=0
servico || status=$?
[ $status -eq 2 ] && tail -1 "$WORK/servico.err" | grep -q 'qualquer usuário' ||
    fail "a world-readable arquivo.ini was used ($status): $(cat "$WORK/servico.err")"
chmod 0640 /etc/quorvane-integracao/arquivo.ini

echo "== apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PKG" >/dev/null
for f in /usr/bin/QuorvaneIntegracao /etc/quorvane-integracao /lib/systemd/system/$PKG.service \
    /etc/xdg/autostart/$PKG.desktop /var/lib/quorvane-integracao-servico; do
    [ ! -e "$f" ] || fail "$f is left after the purge"
done
! getent passwd "$PKG" >/dev/null || fail "the service user is left after the purge"
! getent group "$PKG" >/dev/null || fail "the service group is left after the purge"
! getent group "$PKG-leitores" >/dev/null || fail "the readers' group is left after the purge"
echo "package built, checked, installed, run and purged"
