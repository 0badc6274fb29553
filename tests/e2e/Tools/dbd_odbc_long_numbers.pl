#!/usr/bin/perl
# A DBD::ODBC application reads varints of up to 72 digits and decimals whose
# plain text runs to thousands of characters in every query mode (DBD::ODBC
# binds each column to a buffer of its display size), and in SQL mode
# (QueryModes 0 and 2) writes long varints through placeholders bound as
# SQLDescribeParam describes them, read back and found through CQL (QueryMode
# 1). Prints "mode M read: exact" or what differs, "mode M write: exact" or
# what differs, then "done".
#
# Usage: dbd_odbc_long_numbers.pl DSN KEYSPACE
use strict;
use warnings;
use DBI;
use Math::BigInt;

my ($dsn, $keyspace) = @ARGV;
my $table = "$keyspace.dbd_long_numbers";
my $v72 = '1234567890' x 7 . '12';
my $m72 = '9' x 72;
# Key, varint and decimal literals, and the texts the driver gives for them
# (a decimal below 1 without its leading zero).
my @rows = (
    [1, $v72, '1E-45', $v72, '.' . '0' x 44 . '1'],
    [2, "-$v72", "-${m72}E-80", "-$v72", '-.' . '0' x 8 . $m72],
    [3, '1' . '0' x 44, decimal_blob("-$m72", -8191), '1' . '0' x 44, "-$m72" . '0' x 8191],
    [4, '-1', '1E-8191', '-1', '.' . '0' x 8190 . '1'],
);

# A CQL decimal of unscaled * 10^-scale beyond a double's range: its bytes,
# the scale and the unscaled value in two's complement, big-endian.
sub decimal_blob {
    my ($unscaled, $scale) = @_;
    my $value = Math::BigInt->new($unscaled);
    my $bytes = 1;
    $bytes++ while Math::BigInt->new(2)->bpow(8 * $bytes - 1)->bcmp($value->copy->babs) <= 0;
    $value->badd(Math::BigInt->new(2)->bpow(8 * $bytes)) if $value->is_neg;
    my $hex = substr($value->as_hex, 2);
    $hex = '0' x (2 * $bytes - length($hex)) . $hex;
    return sprintf('blobAsDecimal(0x%08x%s)', $scale & 0xffffffff, $hex);
}

my $cql = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=1", '', '', { RaiseError => 1, PrintError => 0 });
$cql->do("CREATE KEYSPACE IF NOT EXISTS $keyspace WITH replication = "
         . "{'class': 'SimpleStrategy', 'replication_factor': 1}");
$cql->do("DROP TABLE IF EXISTS $table");
$cql->do("CREATE TABLE $table (k int PRIMARY KEY, v varint, d decimal)");
$cql->do("INSERT INTO $table (k, v, d) VALUES ($_->[0], $_->[1], $_->[2])") for @rows;

sub shown {
    my ($text) = @_;
    return defined $text ? (length($text) > 50 ? substr($text, 0, 40) . '... (' . length($text) . ')' : $text)
                         : 'undef';
}

for my $mode (0, 1, 2) {
    my $dbh = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=$mode", '', '', { RaiseError => 1, PrintError => 0 });
    my @wrong;
    eval {
        my %read = map { $_->[0] => $_ } @{ $dbh->selectall_arrayref("SELECT k, v, d FROM $table") };
        for my $row (@rows) {
            my $got = $read{ $row->[0] } || [];
            push @wrong, "v at $row->[0]: " . shown($got->[1]) unless defined $got->[1] && $got->[1] eq $row->[3];
            push @wrong, "d at $row->[0]: " . shown($got->[2]) unless defined $got->[2] && $got->[2] eq $row->[4];
        }
        1;
    } or push @wrong, "error $@";
    print "mode $mode read: ", (@wrong ? join('; ', @wrong) : 'exact'), "\n";
    next if 1 == $mode;

    @wrong = ();
    eval {
        my $insert = $dbh->prepare("INSERT INTO $table (k, v) VALUES (?, ?)");
        my $key = 10 * ($mode + 1);
        for my $value ($v72, "-$v72", '9' x 45) {
            $insert->execute(++$key, $value);
            my ($stored) = $cql->selectrow_array("SELECT v FROM $table WHERE k = $key");
            push @wrong, "$key stored " . shown($stored) unless defined $stored && $stored eq $value;
            my $found = $dbh->selectcol_arrayref("SELECT k FROM $table WHERE v = ? AND k = ?", undef, $value,
                                                 $key);
            push @wrong, "$key found (@$found)" unless 1 == @$found;
        }
        1;
    } or push @wrong, "error $@";
    print "mode $mode write: ", (@wrong ? join('; ', @wrong) : 'exact'), "\n";
    $dbh->disconnect;
}
print "done\n";
