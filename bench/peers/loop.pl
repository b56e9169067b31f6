use strict;
my $size = @ARGV ? 0 + $ARGV[0] : 3000000;
my $s = 0;
for my $i (1 .. $size) {
    $s = $s + ($i * 2) % 7;
}
print "$s\n";
