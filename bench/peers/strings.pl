use strict;
my $size = @ARGV ? 0 + $ARGV[0] : 50000;
my $a = "abcdefghijklmnopqrstuvwxyz";
my $s = "";
for my $i (0 .. $size - 1) {
    $s = $s . substr($a, $i % 26, 1);
}
my $n = length($s);
my $starts = int($size * 4 / 5);
for my $i (0 .. int($size * 2 / 5) - 1) {
    my $p = substr($a, $i % 24, 3);
    $n = $n + index($s, $p, ($i * 7) % $starts) + 1;
}
print "$n\n";
