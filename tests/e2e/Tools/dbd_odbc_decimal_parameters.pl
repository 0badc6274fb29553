#!/usr/bin/perl
# A DBD::ODBC application in SQL mode (QueryMode 0) writes, finds and deletes
# decimal keys and values given as Perl strings (DBD::ODBC binds each
# placeholder from SQLDescribeParam). Through CQL (QueryMode 1) each row
# holds the bytes of the value's own literal (digits and scale), a CQL
# WHERE k = <value> finds it, and the rows next to the values
# (700.0000000001, 0, 0E-10) stay. Prints "<value>: exact" or what differs
# per value, then "left: <n of the rows left>", a line per expression over a
# value declared SQL_DECIMAL (below), a line per CASE handing back values
# bound as described, and "done".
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

# bind_param($i, $v, SQL_DECIMAL) declares 0 fraction digits: text keeps its
# own in arithmetic and in what it writes. Each line "declared <SQL>: exact"
# or what differs; stored values are read back through CQL.
my $sc = "$keyspace.dbd_declared";
$cql->do("DROP TABLE IF EXISTS $sc");
$cql->do("CREATE TABLE $sc (id int PRIMARY KEY, d decimal)");
$cql->do("INSERT INTO $sc (id, d) VALUES (1, 1.5)");
my @declared = (
    ["SELECT id FROM $sc WHERE d = ? + 1", '0.5', '1'],
    ["SELECT ? + 1 FROM $sc WHERE id = 1", '2.5', '3.5'],
    ["SELECT 10 - ? FROM $sc WHERE id = 1", '1.5', '8.5'],
    ["SELECT ? * 2 FROM $sc WHERE id = 1", '0.25', '0.5'],
    ["UPDATE $sc SET d = ? + 1 WHERE id = 1", '2.5', undef, 1, '3.5'],
    ["INSERT INTO $sc (id, d) VALUES (2, ? + 1)", '2.5', undef, 2, '3.5'],
);
for my $case (@declared) {
    my ($query, $value, $read, $id, $stored) = @$case;
    my @wrong;
    eval {
        my $statement = $sql->prepare($query);
        $statement->bind_param(1, $value, DBI::SQL_DECIMAL);
        $statement->execute();
        if (defined $read) {
            my ($got) = $statement->fetchrow_array();
            $statement->finish();
            push @wrong, 'read ' . ($got // 'nothing') unless defined $got && $got == $read;
        } else {
            my ($got) = $cql->selectrow_array("SELECT d FROM $sc WHERE id = $id");
            push @wrong, 'stored ' . ($got // 'nothing') unless defined $got && $got == $stored;
        }
        1;
    } or push @wrong, "error $@";
    (my $shown = $query) =~ s/\Q$keyspace.\E//;
    print "declared $shown: ", (@wrong ? join('; ', @wrong) : 'exact'), "\n";
}

# A value a searched CASE only hands back is described as text that takes any value:
# bound as described (DBD::ODBC's default), it comes back as given. Each line
# "described <SQL>: exact" or what differs.
my @handed = (
    ["SELECT CASE WHEN id = 1 THEN ? END FROM $sc WHERE id = 1", ['0.125'], '0.125'],
    ["SELECT CASE WHEN d > ? THEN ? ELSE ? END FROM $sc WHERE id = 1", ['1', 'abc', 'x'], 'abc'],
    ["SELECT CASE WHEN id = 2 THEN ? WHEN id = 1 THEN ? ELSE ? END FROM $sc WHERE id = 1",
     ['1', '12345678901234567890.5', '0'], '12345678901234567890.5'],
    # Nothing types these parameters either: each takes any value, as text.
    ["SELECT COALESCE(?, ?) FROM $sc WHERE id = 1", ['1.5', 'x'], '1.5'],
    ["SELECT COALESCE(?, ?) FROM $sc WHERE id = 1", [undef, 'abc'], 'abc'],
    ["SELECT NULLIF(?, ?) FROM $sc WHERE id = 1", ['0.125', '1'], '0.125'],
    ["SELECT CASE id WHEN 1 THEN ? ELSE ? END FROM $sc WHERE id = 1", ['1.5', 'x'], '1.5'],
    ["SELECT CASE id WHEN 2 THEN ? ELSE ? END FROM $sc WHERE id = 1", ['1', 'abc'], 'abc'],
    ["SELECT CASE id WHEN 1 THEN ? WHEN 2 THEN ? END FROM $sc WHERE id = 1", ['abc', '1'], 'abc'],
    # Computed with as a number: any number.
    ["SELECT COALESCE(?, ?) + 1 FROM $sc WHERE id = 1", ['1.5', '2'], '2.5'],
    ["SELECT id FROM $sc WHERE id = 1 AND ? LIKE ?", ['1.5', '1._'], '1'],
    ["SELECT id FROM $sc WHERE id = 1 AND ? = ?", ['abc', 'abc'], '1'],
    # Two text values compare as text: '10' sorts before '9'.
    ["SELECT id FROM $sc WHERE id = 1 AND ? BETWEEN ? AND ?", ['10', '1.5', '9'], '1'],
    # MIN and MAX of a parameter are the value bound, computed with as a number.
    ["SELECT MAX(?) + 1 FROM $sc", ['2.5'], '3.5'],
    ["SELECT MIN(?) * 2 FROM $sc", ['1.125'], '2.250'],
);
for my $case (@handed) {
    my ($query, $values, $read) = @$case;
    my $wrong = eval {
        my $statement = $sql->prepare($query);
        $statement->execute(@$values);
        my ($got) = $statement->fetchrow_array();
        $statement->finish();
        (defined $got && $got eq $read) ? '' : 'read ' . ($got // 'nothing');
    } // "error $@";
    (my $shown = $query) =~ s/\Q$keyspace.\E//;
    print "described $shown: ", ($wrong || 'exact'), "\n";
}

# Text that is no number where a number is computed: 22018. Each line
# "refused <SQL>: <SQLSTATE>".
for my $query ("SELECT MAX(?) + 1 FROM $sc") {
    my $state = eval {
        my $statement = $sql->prepare($query);
        $statement->execute('abc');
        $statement->fetchrow_array();
        $statement->finish();
        'none';
    } // $DBI::state;
    (my $shown = $query) =~ s/\Q$keyspace.\E//;
    print "refused $shown: $state\n";
}
print "done\n";
