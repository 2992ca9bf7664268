#!/bin/sh
# A print server of the tests' own: everything lives in one fresh folder DIR,
# nothing in /etc/cups or /var, and no system service is touched.
#
#   private-cupsd.sh check             can this machine run one? (says why not)
#   private-cupsd.sh prepare DIR       write the configuration and the backend
#   private-cupsd.sh serve DIR         run cupsd in the foreground (exec, so the
#                                      caller's child is cupsd itself)
#   private-cupsd.sh add-queue DIR Q [default]
#                                      a raw queue Q whose jobs land in DIR/out/Q
#                                      as job-ID.prn, made the default if asked
#   private-cupsd.sh add-pdf-queue DIR Q MEDIA
#                                      a queue Q on cups-filters' generic PDF
#                                      printer, so text goes through the text
#                                      filter; its PDFs land in DIR/out/Q, on
#                                      MEDIA (A4, Letter) unless a job says
#
# Clients reach the server with CUPS_SERVER=DIR/run/cups.sock. DIR must be an
# absolute path.
set -eu
# cupsd and lpadmin live in sbin, often not on a user's PATH.
PATH=$PATH:/usr/sbin:/sbin

usage() {
  echo "usage: $0 check | prepare|serve DIR | add-queue DIR QUEUE [default] |" \
    "add-pdf-queue DIR QUEUE MEDIA" >&2
  exit 2
}

if [ "${1:-}" = check ]; then
  for tool in cupsd lpadmin lpstat lp; do
    command -v "$tool" > /dev/null || {
      echo "no $tool on this machine (Debian: apt-get install cups-daemon cups-client)" >&2
      exit 1
    }
  done
  [ -x /usr/lib/cups/daemon/cups-exec ] || {
    echo "no /usr/lib/cups/daemon/cups-exec (Debian: apt-get install cups-daemon)" >&2
    exit 1
  }
  exit 0
fi

[ $# -ge 2 ] || usage
command=$1
dir=$2
export CUPS_SERVER="$dir/run/cups.sock"
# Clients read no configuration of the machine or of the user.
export CUPS_SERVERROOT="$dir/client"
export HOME="$dir/home"

case $command in
prepare)
  # cupsd, running as root, goes through the folder as another user.
  chmod 0755 "$dir"
  mkdir -p "$dir/run" "$dir/state" "$dir/cache" "$dir/spool" "$dir/spool/tmp" \
    "$dir/log" "$dir/data" "$dir/bin/backend" "$dir/out" "$dir/client" "$dir/home"
  # The real helpers of the installed CUPS, and a backend of our own next to them.
  for entry in /usr/lib/cups/*; do
    [ "$(basename "$entry")" = backend ] || ln -s "$entry" "$dir/bin/"
  done
  for entry in /usr/share/cups/*; do
    ln -s "$entry" "$dir/data/"
  done
  # cupsd wants a banners folder; cups-filters brings one, plain CUPS none.
  [ -e "$dir/data/banners" ] || mkdir "$dir/data/banners"
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
StateDir $dir/state
CacheDir $dir/cache
DataDir $dir/data
RequestRoot $dir/spool
TempDir $dir/spool/tmp
ServerBin $dir/bin
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice No
CONF
  cat > "$dir/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/run/cups.sock
Browsing Off
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
PreserveJobHistory Yes
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    AuthType None
    Order deny,allow
  </Limit>
</Policy>
CONF
  # The capture backend: argv[4] copies of the spooled file argv[6] (or of
  # standard input) under a temporary name, then renamed to job-ID.prn at
  # once, so a job file that exists is complete. With no arguments CUPS asks
  # which devices it serves.
  cat > "$dir/bin/backend/capture" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Job capture"'
  exit 0
fi
out=${DEVICE_URI#capture:}
temporary="$out/.job-$1.partial"
# Not ": >", whose failure exits sh with 2, which CUPS reads as
# "authentication required".
printf '' > "$temporary" || exit 1
if [ $# -ge 6 ]; then
  n=$4
  while [ "$n" -gt 0 ]; do
    cat "$6" >> "$temporary" || exit 1
    n=$((n - 1))
  done
else
  cat >> "$temporary" || exit 1
fi
mv "$temporary" "$out/job-$1.prn" || exit 1
exit 0
BACKEND
  # Run as root only when private to root, as cupsd requires.
  chmod 0700 "$dir/bin/backend/capture"
  cupsd -t -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/config-check" 2>&1 || {
    cat "$dir/log/config-check" >&2
    exit 1
  }
  ;;
serve)
  exec cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"
  ;;
add-queue)
  [ $# -ge 3 ] || usage
  queue=$3
  mkdir -p "$dir/out/$queue"
  lpadmin -p "$queue" -E -v "capture:$dir/out/$queue" -m raw 2>"$dir/log/lpadmin-$queue" || {
    cat "$dir/log/lpadmin-$queue" >&2
    exit 1
  }
  if [ "${4:-}" = default ]; then lpadmin -d "$queue"; fi
  ;;
add-pdf-queue)
  [ $# -ge 4 ] || usage
  queue=$3
  ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
  [ -r "$ppd" ] || {
    echo "no $ppd (Debian: apt-get install cups-filters)" >&2
    exit 1
  }
  mkdir -p "$dir/out/$queue"
  # lpadmin warns that printer descriptions are deprecated; they still work.
  lpadmin -p "$queue" -E -v "capture:$dir/out/$queue" -P "$ppd" -o "PageSize=$4" \
    2>"$dir/log/lpadmin-$queue" || {
    cat "$dir/log/lpadmin-$queue" >&2
    exit 1
  }
  ;;
*)
  usage
  ;;
esac
