# SPDX-License-Identifier: MIT
# What the two fault runs (tests/kernel_faults on Linux, tests/windows_faults
# under wine) share: reading and writing a board's files as bytes, and showing
# bytes in a violation's text, and the error report's form on the console.
package FaultRun;
use strict;
use warnings;
use Exporter qw(import);
our @EXPORT_OK = qw($REPORT_RE describe_report visible read_file write_file);

# One error report as the console shows it: its text and the address's segment.
my @ERROR_TEXTS = (
  'Illegal function call', 'Overflow', 'Out of memory', 'Type mismatch', 'Out of string space',
  'Device timeout', 'Device fault', 'Out of paper', 'Bad file name or number', 'File not found',
  'Bad file mode', 'File already open', 'Device I/O error', 'Disk full',
  'Input past end of file', 'Bad file name', 'Too many files', 'Device unavailable',
  'Permission denied', 'Disk not ready', 'Disk-media error', 'Path/File access error',
  'Path not found', 'Unprintable error');
my $TEXTS = join '|', map { quotemeta } @ERROR_TEXTS;
our $REPORT_RE = qr/\r\n($TEXTS) in module BRINDLEX at address ([0-9A-F]{4}):[0-9A-F]{4}\r\n/;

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
