#!/usr/bin/perl
# A DBD::ODBC application in SQL mode (QueryMode 0): a table made through the
# driver's CREATE TABLE, placeholders bound at execute, rows fetched whole.
# Prints one "name: outcome" line per step, then "done".
#
# Usage: dbd_odbc_sql_mode.pl DSN KEYSPACE
use strict;
use warnings;
use DBI;

my ($dsn, $keyspace) = @ARGV;
my $table = "$keyspace.dbdodbc";

my $cql = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=1", '', '', { RaiseError => 1, PrintError => 0 });
$cql->do("CREATE KEYSPACE IF NOT EXISTS $keyspace WITH replication = "
         . "{'class': 'SimpleStrategy', 'replication_factor': 1}");
$cql->do("DROP TABLE IF EXISTS $table");
$cql->disconnect;

my $dbh = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=0", '', '', { RaiseError => 1, PrintError => 0 });

sub step {
    my ($name, $action) = @_;
    my $outcome = eval { $action->() };
    print "$name: ", (defined $outcome ? $outcome : "error " . ($@ // 'none')), "\n";
}

step('create', sub { $dbh->do("CREATE TABLE $table (k int, c int, v text, PRIMARY KEY (k, c))") });
step('insert', sub {
    my $insert = $dbh->prepare("INSERT INTO $table (k, c, v) VALUES (?, ?, ?)");
    my $written = 0;
    $written += $insert->execute(7, $_, "r$_") for (1 .. 3);
    return $written;
});
step('select', sub {
    my $select = $dbh->prepare("SELECT c, v FROM $table WHERE k = ? AND c >= ? ORDER BY c");
    $select->execute(7, 2);
    return join(',', map { "($_->[0] $_->[1])" } @{ $select->fetchall_arrayref });
});
# DBD::ODBC binds each placeholder as SQLDescribeParam describes it.
step('empty', sub {
    $dbh->do("INSERT INTO $table (k, c, v) VALUES (?, ?, ?)", undef, 8, 0, '');
    return $dbh->selectrow_array("SELECT COUNT(*) FROM $table WHERE v = ?", undef, '');
});
step('drop', sub { $dbh->do("DROP TABLE $table") });
print "done\n";
$dbh->disconnect;
