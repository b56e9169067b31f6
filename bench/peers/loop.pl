use strict;
my $s = 0;
for my $i (1 .. 3000000) {
    $s = $s + ($i * 2) % 7;
}
print "$s\n";
