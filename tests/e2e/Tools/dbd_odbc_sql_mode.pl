#!/usr/bin/perl
# A DBD::ODBC application in SQL mode (QueryMode 0): a table made through the
# driver's CREATE TABLE, placeholders bound at execute, rows fetched whole;
# then values bound to statements that run as CQL, which are refused.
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
# Statements that run as CQL (QueryMode 1, and QueryMode 2 for SQL it
# refused) take no parameters: DBD::ODBC counts the markers itself and binds
# values anyway, which the driver refuses before sending anything.
sub refused {
    my ($mode, $text, @values) = @_;
    my $handle = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=$mode", '', '', { RaiseError => 1, PrintError => 0 });
    my $statement = $handle->prepare($text);
    my $ran = eval { $statement->execute(@values); 1 };
    my $outcome = $ran ? 'ran' : ($DBI::state . (($DBI::errstr =~ /takes no parameters/) ? ' no parameters' : " $DBI::errstr"));
    $handle->disconnect;
    return $outcome;
}
step('cql marker mode 2', sub { refused(2, "SELECT c, writetime(v) FROM $table WHERE k = ? AND c = 1", 7) });
step('cql marker mode 1', sub { refused(1, "SELECT c FROM $table WHERE k = ?", 7) });
step('cql insert marker', sub {
    my $outcome = refused(1, "INSERT INTO $table (k, c, v) VALUES (9, 1, ?)", 'nine');
    return "$outcome, rows " . $dbh->selectrow_array("SELECT COUNT(*) FROM $table WHERE k = 9");
});
step('cql values in text', sub {
    my $handle = DBI->connect("dbi:ODBC:DSN=$dsn;QueryMode=2", '', '', { RaiseError => 1, PrintError => 0 });
    my $rows = $handle->selectall_arrayref("SELECT c, writetime(v) FROM $table WHERE k = 7 AND c = 1");
    $handle->disconnect;
    return scalar(@$rows);
});
step('drop', sub { $dbh->do("DROP TABLE $table") });
print "done\n";
$dbh->disconnect;
