use strict;
my $size = @ARGV ? 0 + $ARGV[0] : 1000000;
my @a;
$#a = $size - 1;
for my $i (0 .. $size - 1) {
    $a[$i] = ($i * 3) % 11;
}
my $s = 0;
for my $i (0 .. $size - 1) {
    $s = $s + $a[$i];
}
print "$s\n";
