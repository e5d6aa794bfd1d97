# SPDX-License-Identifier: MIT
# What the two fault runs (tests/kernel_faults on Linux, tests/windows_faults
# under wine) share: reading and writing a board's files as bytes, and showing
# bytes in a violation's text.
package FaultRun;
use strict;
use warnings;
use Exporter qw(import);
our @EXPORT_OK = qw(describe_report visible read_file write_file);

sub describe_report {
  my ($report) = @_;
  return 'absent' unless defined $report;
  return length($report) . ' bytes: ' . visible(substr $report, 0, 80);
}

sub visible {
  my ($bytes) = @_;
  $bytes =~ s/([^\x20-\x7e])/sprintf '\\x%02X', ord $1/ge;
  return "\"$bytes\"";
}

sub read_file {
  my ($path) = @_;
  open my $in, '<:raw', $path or return undef;
  local $/;
  my $bytes = <$in>;
  return $bytes // '';
}

sub write_file {
  my ($path, $bytes) = @_;
  open my $out, '>:raw', $path or die "$path: $!\n";
  print $out $bytes;
  close $out or die "$path: $!\n";
}

1;
