use strict;
sub fib {
    my ($n) = @_;
    if ($n < 2) {
        return $n;
    }
    return fib($n - 1) + fib($n - 2);
}
print fib(@ARGV ? 0 + $ARGV[0] : 27), "\n";
