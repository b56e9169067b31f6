use strict;
package Counter;
sub new { return bless { total => 0 }, shift; }
sub add {
    my ($self, $n) = @_;
    $self->{total} = $self->{total} + $n;
}
package main;
my $size = @ARGV ? 0 + $ARGV[0] : 1000000;
my $c = Counter->new;
for my $i (1 .. $size) {
    $c->add(2);
}
print $c->{total}, "\n";
