use strict;
use JSON::PP;
my $codec = JSON::PP->new->canonical;
my $size = @ARGV ? 0 + $ARGV[0] : 20000;
my $n = 0;
for my $i (1 .. $size) {
    my $o = { id => 0, name => "item", ok => JSON::PP::true, tags => [1, 2, 3] };
    $o->{id} = $i;
    $o->{name} = "item" . $i;
    my $t = $codec->encode($o);
    my $p = $codec->decode($t);
    $n = $n + $p->{id} + length($t);
}
print "$n\n";
