#!/usr/bin/env bash
# A throw-away Kerberos realm for the integrated-security tests.
#
#   kdc.sh start DIR   creates realm ORVEL.TEST in DIR, starts krb5kdc on a
#                      free loopback port, obtains the user's ticket and writes
#                      DIR/env (one NAME=value per line) with what a client and
#                      an acceptor need: KRB5_CONFIG, KRB5CCNAME, KRB5_KTNAME,
#                      KRB5RCACHEDIR, and the names of the two principals.
#   kdc.sh stop DIR    stops that KDC.
#
# Everything lives in DIR: the machine's /etc/krb5.conf and its KDC are never
# read or touched. Exit status 77 means the Kerberos tools are not installed.
set -euo pipefail

command=${1:-}
dir=${2:-}
if [[ -z "$command" || -z "$dir" || ! -d "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
dir=$(cd "$dir" && pwd)

if [[ "$command" == stop ]]; then
  if [[ -f "$dir/kdc.pid" ]]; then
    pid=$(cat "$dir/kdc.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$dir/kdc.pid"
  fi
  exit 0
fi
[[ "$command" == start ]] || { echo "unknown command $command" >&2; exit 2; }

PATH="$PATH:/usr/sbin:/sbin"
for tool in krb5kdc kdb5_util kadmin.local kinit python3; do
  command -v "$tool" >/dev/null || { echo "kdc.sh: $tool not installed" >&2; exit 77; }
done

realm=ORVEL.TEST
user=tester
service=svc/localhost

# A loopback port nobody listens on (for TCP; the client prefers TCP).
port=$(python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat > "$dir/krb5.conf" <<CONF
[libdefaults]
  default_realm = $realm
  dns_lookup_kdc = false
  dns_lookup_realm = false
  dns_canonicalize_hostname = false
  rdns = false
  udp_preference_limit = 1
  ignore_acceptor_hostname = false
[realms]
  $realm = {
    kdc = 127.0.0.1:$port
  }
[domain_realm]
  localhost = $realm
CONF

cat > "$dir/kdc.conf" <<CONF
[kdcdefaults]
  kdc_ports = $port
  kdc_tcp_ports = $port
  kdc_listen = 127.0.0.1:$port
  kdc_tcp_listen = 127.0.0.1:$port
[realms]
  $realm = {
    database_name = $dir/principal
    key_stash_file = $dir/stash
    acl_file = $dir/kadm5.acl
    max_life = 1h
    supported_enctypes = aes256-cts-hmac-sha1-96:normal aes128-cts-hmac-sha1-96:normal
  }
[logging]
  kdc = FILE:$dir/kdc.log
CONF
: > "$dir/kadm5.acl"

export KRB5_CONFIG="$dir/krb5.conf"
export KRB5_KDC_PROFILE="$dir/kdc.conf"
export KRB5CCNAME="FILE:$dir/ccache"
export KRB5RCACHEDIR="$dir"

master_password=$(head -c 18 /dev/urandom | base64)
kdb5_util create -s -r "$realm" -P "$master_password" >"$dir/setup.log" 2>&1
{
  kadmin.local -r "$realm" -q "addprinc -randkey $user@$realm"
  kadmin.local -r "$realm" -q "addprinc -randkey $service@$realm"
  kadmin.local -r "$realm" -q "ktadd -k $dir/user.keytab $user@$realm"
  kadmin.local -r "$realm" -q "ktadd -k $dir/service.keytab $service@$realm"
} >>"$dir/setup.log" 2>&1

# Foreground mode (-n) in the background, so the pid is ours to stop.
krb5kdc -n -r "$realm" </dev/null >>"$dir/kdc.log" 2>&1 &
echo $! > "$dir/kdc.pid"

# The KDC is up once the user's ticket can be obtained.
for attempt in $(seq 50); do
  if kinit -k -t "$dir/user.keytab" "$user@$realm" >>"$dir/setup.log" 2>&1; then
    break
  fi
  if ! kill -0 "$(cat "$dir/kdc.pid")" 2>/dev/null || [[ $attempt -eq 50 ]]; then
    echo "kdc.sh: the KDC did not come up; see $dir/kdc.log and $dir/setup.log" >&2
    "$0" stop "$dir"
    exit 1
  fi
  sleep 0.1
done

cat > "$dir/env" <<ENV
KRB5_CONFIG=$dir/krb5.conf
KRB5CCNAME=FILE:$dir/ccache
KRB5_KTNAME=FILE:$dir/service.keytab
KRB5RCACHEDIR=$dir
ORVEL_TEST_USER=$user@$realm
ORVEL_TEST_SERVICE=svc@localhost
ORVEL_TEST_SERVICE_PRINCIPAL=$service@$realm
ENV
