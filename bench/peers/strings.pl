use strict;
my $a = "abcdefghijklmnopqrstuvwxyz";
my $s = "";
for my $i (0 .. 49999) {
    $s = $s . substr($a, $i % 26, 1);
}
my $n = length($s);
for my $i (0 .. 19999) {
    my $p = substr($a, $i % 24, 3);
    $n = $n + index($s, $p, ($i * 7) % 40000) + 1;
}
print "$n\n";
