use strict;
my @a;
$#a = 999999;
for my $i (0 .. 999999) {
    $a[$i] = ($i * 3) % 11;
}
my $s = 0;
for my $i (0 .. 999999) {
    $s = $s + $a[$i];
}
print "$s\n";
