#!/usr/bin/perl
# A DBD::ODBC application in SQL mode (QueryMode 0) writes, finds and deletes
# decimal keys and values given as Perl strings (DBD::ODBC binds each
# placeholder from SQLDescribeParam). Through CQL (QueryMode 1) each row
# holds the bytes of the value's own literal (digits and scale), a CQL
# WHERE k = <value> finds it, and the rows next to the values
# (700.0000000001, 0, 0E-10) stay. Prints "<value>: exact" or what differs
# per value, then "left: <n of the rows left>" and "done".
#
# Usage: dbd_odbc_decimal_parameters.pl DSN KEYSPACE
use strict;
use warnings;
use DBI;

my ($dsn, $keyspace) = @ARGV;
my $table = "$keyspace.dbd_decimal_parameters";
my @values = ('1.01', '7', '500', '0.001', '700.00000000005', '1E-30', '-0.5',
              '12345678901234567890123456789.012345678', '-1234567890123456789012345678.9012345678');
my @neighbours = ('700.0000000001', '0', '0E-10');

my $cql = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=1", '', '', { RaiseError => 1, PrintError => 0 });
$cql->do("CREATE KEYSPACE IF NOT EXISTS $keyspace WITH replication = "
         . "{'class': 'SimpleStrategy', 'replication_factor': 1}");
$cql->do("DROP TABLE IF EXISTS $table");
$cql->do("CREATE TABLE $table (k decimal PRIMARY KEY, v decimal, n int)");
$cql->do("INSERT INTO $table (k, v, n) VALUES ($neighbours[$_], $neighbours[$_], " . (100 + $_) . ")")
    for (0 .. $#neighbours);

my $sql = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=0", '', '', { RaiseError => 1, PrintError => 0 });
my $insert = $sql->prepare("INSERT INTO $table (k, v, n) VALUES (?, ?, ?)");
for my $n (0 .. $#values) {
    my $value = $values[$n];
    my @wrong;
    eval {
        $insert->execute($value, $value, $n);
        for my $column ('k', 'v') {
            my $found = $sql->selectcol_arrayref("SELECT n FROM $table WHERE $column = ?", undef, $value);
            push @wrong, "$column = ? finds (@$found)" unless 1 == @$found && $n == $found->[0];
        }
        my ($given) = $cql->selectrow_array("SELECT decimalasblob($value) FROM system.local");
        my $rows = $cql->selectall_arrayref(
            "SELECT n, decimalasblob(k), decimalasblob(v) FROM $table WHERE k = $value");
        push @wrong, 'stored ' . join(',', map { "(@$_)" } @$rows)
            unless 1 == @$rows && $n == $rows->[0][0] && $given eq $rows->[0][1] && $given eq $rows->[0][2];
        $sql->do("DELETE FROM $table WHERE k = ?", undef, $value);
        my $left = $cql->selectall_arrayref("SELECT n FROM $table WHERE k = $value");
        push @wrong, 'left after delete' if @$left;
        1;
    } or push @wrong, "error $@";
    print "$value: ", (@wrong ? join('; ', @wrong) : 'exact'), "\n";
}
my $left = $cql->selectcol_arrayref("SELECT n FROM $table");
print 'left: ', join(',', sort @$left), "\n";
print "done\n";
