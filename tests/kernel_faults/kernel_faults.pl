#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Fault injection against the real kernel: every system call that brindlex
# itself makes in a run on the example board fails, at one occurrence and
# from that occurrence on, with each error the call can return, under
# strace's syscall tampering. Every run gets a fresh copy of the board and
# must end in one of the outcomes that the program guarantees.
#
# Usage: kernel_faults.pl BRINDLEX [--jobs N] [--only CALL] [--keep DIR] [--outcomes]
# Exit status: 0 when no run breaks a rule, 1 when one does, 77 when strace
# is missing or cannot trace (CTest counts that as skipped), 2 on a usage or
# set-up error.
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Path qw(make_path remove_tree);
use File::Temp qw(tempdir);
use POSIX qw(:sys_wait_h);
use FindBin;
use lib "$FindBin::Bin/../support";
use FaultRun qw($REPORT_RE describe_report visible read_file write_file);

my %ERRORS_OF = (
  # Each call with the errors the kernel can give it on this kind of file.
  # EINTR stands for a signal that arrives during any call: the calls that
  # never sleep cannot really meet it, but a retry loop must hold there too.
  read         => [qw(EIO EAGAIN EISDIR EINTR)],
  write        => [qw(EIO ENOSPC EDQUOT EFBIG EPERM EAGAIN EINTR)],
  openat       => [qw(EIO ENOSPC EDQUOT EFBIG EACCES EPERM ENOENT ENOTDIR EISDIR ELOOP EMFILE ENFILE
                      EROFS ENOMEM EAGAIN EINTR)],
  close        => [qw(EIO ENOSPC EDQUOT EINTR)],
  newfstatat   => [qw(EIO EACCES ENOENT ENOTDIR ELOOP ENOMEM EINTR)],
  statfs       => [qw(EIO EACCES ENOENT ENOTDIR ELOOP ENOMEM EINTR)],
  getcwd       => [qw(EACCES ENOENT ENOMEM ERANGE EINTR)],
  getdents64   => [qw(EIO ENOENT ENOTDIR EINTR)],
  # fcntl: EACCES and EAGAIN are another's lock; ENOLCK and EINVAL a file
  # system (or kernel) that cannot lock.
  fcntl        => [qw(EACCES EAGAIN EPERM ENOLCK EINVAL EINTR)],
  flock        => [qw(EAGAIN EINTR)],
  ftruncate    => [qw(EIO EFBIG EPERM EROFS EINTR)],
  lseek        => [qw(EINTR)],
  ioctl        => [qw(EIO EINTR)],
  rt_sigaction => [qw(EINTR)],
);
# The same calls under the names that other C libraries and kernels use.
$ERRORS_OF{$_} = $ERRORS_OF{newfstatat} for qw(stat lstat fstat statx);
$ERRORS_OF{open} = $ERRORS_OF{openat};
$ERRORS_OF{getdents} = $ERRORS_OF{getdents64};
# Calls that return nothing to fail.
my %NOT_INJECTED = (
  exit_group => 'it does not return',
  # The allocator's: the kernel's brk never fails with an error, it returns
  # the old break, so an injected error is no fault the kernel can give.
  brk => 'it reports no error',
);
# A write that the disk refuses for want of room: the report keeps what was taken.
my %DISK_FULL = map { $_ => 1 } qw(ENOSPC EDQUOT EFBIG);
# Calls whose every failure is "Device unavailable": the drive query and the
# current directory.
my %DEVICE_QUERY = (statfs => 1, getcwd => 1);

# ---- arguments and set-up ---------------------------------------------------

my ($program, $jobs, $only, $keep, $show_outcomes);
while (@ARGV) {
  my $argument = shift @ARGV;
  if ($argument eq '--jobs') { $jobs = shift @ARGV }
  elsif ($argument eq '--only') { $only = shift @ARGV }
  elsif ($argument eq '--keep') { $keep = shift @ARGV }
  elsif ($argument eq '--outcomes') { $show_outcomes = 1 }
  elsif (!defined $program) { $program = $argument }
  else { usage() }
}
usage() unless defined $program && -x $program;
$program = abs_path($program);
$jobs //= `nproc 2>/dev/null` || 2;
chomp $jobs;
usage() unless $jobs =~ /^[1-9][0-9]*$/;

sub setup_error {
  print STDERR "kernel faults: @_\n";
  exit 2;
}

sub usage {
  print STDERR "usage: kernel_faults.pl BRINDLEX [--jobs N] [--only CALL] [--keep DIR] [--outcomes]\n";
  exit 2;
}

if (system('strace -V >/dev/null 2>&1') != 0) {
  print "kernel faults: strace is not installed (scripts/install-deps.sh test installs it)\n";
  exit 77;
}
# A build machine may refuse ptrace (a seccomp filter, a container's policy, Yama's
# ptrace_scope): nothing can be traced then, which is no fault of the program.
if (system('strace -qq -o /dev/null true >/dev/null 2>&1') != 0) {
  print "kernel faults: ptrace is refused here: strace cannot trace a process\n";
  exit 77;
}

my $source_board = dirname(abs_path($0)) . '/../../examples/board';
my %board = map { $_ => read_file("$source_board/$_") } qw(brindlex.dat callers.log);
my $report_name = (split /\r?\n/, $board{'brindlex.dat'})[1];
# A report left by an earlier run: longer than the new one and not a whole
# number of blocks, so a missing cut or a stray block shows.
my $stale_report = join '', map { "An earlier report, line $_.\r\n" } 1 .. 60;
# The same report under a third spelling, neither as brindlex.dat writes it
# nor in capitals: only a listing of the directory finds it.
(my $mixed_report = $report_name) =~ s/(\w)(\w?)/\u$1\l$2/g;
my @variants = (
  {name => 'without a report', report => $report_name, files => {%board}},
  {name => 'with a report', report => $report_name, files => {%board, $report_name => $stale_report}},
  {name => 'with a mixed-case report', report => $mixed_report,
   files => {%board, $mixed_report => $stale_report}},
);

my $work = defined $keep ? $keep : tempdir('brindlex-kernel-faults.XXXXXX', TMPDIR => 1, CLEANUP => 1);
make_path($work);

# ---- the normal runs ----------------------------------------------------------

my ($normal_console, $normal_report);
for my $variant (@variants) {
  my ($v) = grep { $variants[$_] == $variant } 0 .. $#variants;
  my $run = run_once("$work/normal-$v", $variant, undef);
  setup_error("strace could not run brindlex (is ptrace allowed here?)")
    unless defined $run->{trace};
  setup_error("the normal run $variant->{name} ended with $run->{status}")
    unless $run->{status} eq 'exit 0';
  my $report = $run->{files}{$variant->{report}};
  setup_error("the normal run $variant->{name} wrote no report") unless defined $report;
  $normal_console //= $run->{console};
  $normal_report //= $report;
  setup_error("the normal runs differ")
    unless $run->{console} eq $normal_console && $report eq $normal_report;
  ($variant->{calls}, $variant->{start_up}, $variant->{first}) = program_calls($run->{trace});
}

# ---- the plan -----------------------------------------------------------------

my @plan;
my %table;  # call => {occurrences => n, errors => [...], runs => n}
for my $v (0 .. $#variants) {
  for my $call (@{$variants[$v]{calls}}) {
    my ($name, $occurrence) = @$call;
    next if $NOT_INJECTED{$name};
    my $errors = $ERRORS_OF{$name}
      or setup_error("no error table for the system call $name");
    next if defined $only && $name ne $only;
    $table{$name}{errors} = $errors;
    $table{$name}{occurrences}[$v]++;
    for my $error (@$errors) {
      my @whens = $error eq 'EINTR' ? ($occurrence, "$occurrence.." . ($occurrence + 3))
                                    : ($occurrence, "$occurrence+");
      for my $when (@whens) {
        push @plan, {variant => $v, call => $name, error => $error, when => $when};
        $table{$name}{runs}++;
      }
    }
  }
}

# ---- the runs, in parallel ----------------------------------------------------

my @workers;
for my $worker (0 .. $jobs - 1) {
  my $pid = fork() // die "kernel faults: fork: $!\n";
  if ($pid == 0) {
    open my $out, '>', "$work/results-$worker" or die "$work/results-$worker: $!\n";
    for (my $i = $worker; $i < @plan; $i += $jobs) {
      my $case = $plan[$i];
      my $dir = "$work/run-$i";
      my $run = run_once($dir, $variants[$case->{variant}], $case);
      my ($outcome, @violations) = check($case, $run);
      print $out join("\t", $i, $outcome, @violations), "\n";
      remove_tree($dir) unless defined $keep && @violations;
    }
    close $out;
    POSIX::_exit(0);
  }
  push @workers, $pid;
}
waitpid($_, 0) for @workers;

my (@violating, $runs, %outcomes);
for my $worker (0 .. $jobs - 1) {
  open my $in, '<', "$work/results-$worker" or setup_error("a worker left no results");
  while (my $line = <$in>) {
    chomp $line;
    my ($i, $outcome, @violations) = split /\t/, $line;
    $runs++;
    $outcomes{"$plan[$i]{call}:$plan[$i]{error}"}{$outcome}++;
    push @violating, [$i, @violations] if @violations;
  }
}
@violating = sort { $a->[0] <=> $b->[0] } @violating;
setup_error("$runs of " . scalar(@plan) . " runs reported") unless $runs == @plan;

printf "kernel faults: the calls brindlex makes from main() on (the first: %s; the %d, %d and %d calls of the start-up before it left out)\n",
  $variants[0]{first}, map { $_->{start_up} } @variants;
print "  call          occurrences without a report + with one + with a mixed-case one, runs, errors injected\n";
for my $name (sort keys %table) {
  my $t = $table{$name};
  printf "  %-13s %3d + %3d + %3d  %5d runs  %s\n", $name,
    (map { $t->{occurrences}[$_] // 0 } 0 .. $#variants), $t->{runs} // 0, join(' ', @{$t->{errors}});
}
print "  not injected: $_ ($NOT_INJECTED{$_})\n" for sort keys %NOT_INJECTED;
if ($show_outcomes) {
  print "kernel faults: how the runs ended, by injection\n";
  for my $injection (sort keys %outcomes) {
    print "  $injection: ", join('; ', map { "$_ x$outcomes{$injection}{$_}" } sort keys %{$outcomes{$injection}}), "\n";
  }
}
printf "kernel faults: %d runs, %d violations\n", $runs, scalar @violating;
if (@violating) {
  my %by_injection;
  $by_injection{"$plan[$_->[0]]{call}:$plan[$_->[0]]{error}"}++ for @violating;
  print "  by injection: ", join(', ', map { "$_ $by_injection{$_}" } sort keys %by_injection), "\n";
}
for my $v (@violating[0 .. ($#violating < 9 ? $#violating : 9)]) {
  my ($i, @violations) = @$v;
  my $case = $plan[$i];
  printf "  %s: inject=%s:error=%s:when=%s\n", $variants[$case->{variant}]{name}, $case->{call},
    $case->{error}, $case->{when};
  print "    $_\n" for @violations;
}
exit(@violating ? 1 : 0);

# ---- one run --------------------------------------------------------------------

# Runs brindlex under strace in a fresh copy of the variant's board; returns
# its end, console, trace and the files left in the board.
sub run_once {
  my ($dir, $variant, $case) = @_;
  my $board_dir = "$dir/board";
  make_path($board_dir);
  write_file("$board_dir/$_", $variant->{files}{$_}) for keys %{$variant->{files}};
  my @strace = ('strace', '-f', '-xx', '-s', '65536', '-o', "$dir/trace");
  # The normal runs record the stack of every call, which tells the program's own calls.
  push @strace, $case ? ('-e', "inject=$case->{call}:error=$case->{error}:when=$case->{when}") : '-k';
  my $pid = fork() // die "kernel faults: fork: $!\n";
  if ($pid == 0) {
    chdir $board_dir or POSIX::_exit(126);
    open STDIN, '<', '/dev/null';
    open STDOUT, '>', "$dir/console";
    open STDERR, '>', "$dir/stderr";
    %ENV = (PATH => $ENV{PATH} // '/usr/bin:/bin');
    # A hang is a failure; the bound only has to be far above a run's few milliseconds.
    { exec "timeout", '-k', '10', '300', @strace, $program; }
    POSIX::_exit(127);
  }
  waitpid($pid, 0);
  my $wait = $?;
  my %run = (console => read_file("$dir/console"), files => {});
  $run{status} = WIFSIGNALED($wait) ? 'signal ' . WTERMSIG($wait)
               : WEXITSTATUS($wait) == 124 ? 'timeout' : 'exit ' . WEXITSTATUS($wait);
  $run{trace} = read_trace("$dir/trace") if -s "$dir/trace";
  opendir my $dh, $board_dir or die "$board_dir: $!\n";
  for my $name (grep { $_ ne '.' && $_ ne '..' } readdir $dh) {
    $run{files}{$name} = -f "$board_dir/$name" ? read_file("$board_dir/$name") : "(not a file)";
  }
  return \%run;
}

# The trace as a list of calls: name, first argument, the string argument
# (writes), the result, the error and whether strace injected it.
sub read_trace {
  my ($path) = @_;
  my @calls;
  open my $in, '<', $path or die "$path: $!\n";
  while (my $line = <$in>) {
    if ($line =~ /^ > \Q$program\E\(main\+/) {
      $calls[-1]{in_main} = 1 if @calls;
      next;
    }
    if ($line =~ /^\d+\s+\+\+\+ (exited with (\d+)|killed by (\S+))/) {
      push @calls, {end => defined $2 ? "exit $2" : "signal $3"};
      next;
    }
    next unless $line =~ /^\d+\s+(\w+)\((.*)\) += (-?\d+|\?|0x[0-9a-f]+)(?: (E[A-Z0-9]+))?.*?((?:\(INJECTED\))?)$/;
    my %call = (name => $1, result => $3, error => $4, injected => $5 ne '');
    my $args = $2;
    $call{args} = $args;
    $call{fd} = $1 if $args =~ /^(\d+)(?:,|$)/;
    # The first string argument: the bytes of a write, the path of an open.
    $call{string} = pack("H*", join "", $1 =~ /\\x([0-9a-f]{2})/g) if $args =~ /"((?:\\x[0-9a-f]{2})*)"/;
    push @calls, \%call;
  }
  return \@calls;
}

# The calls of the program's own part of a run, as [name, occurrence of that
# name in the whole trace], and the number of calls before it. The part begins
# with the first call made while the program's main() is on the stack (the
# SIGPIPE disposition that the platform sets); everything before it is the
# dynamic loader's and the C and C++ libraries' start-up: execve, the
# loader's opens, reads and maps, arch_prctl, set_tid_address,
# set_robust_list, rseq, mprotect, prlimit64, and the getrandom and brk of
# the first malloc, made by libstdc++'s static constructors.
sub program_calls {
  my ($trace) = @_;
  my (%count, @own, $started, $count_before, $first);
  for my $call (@$trace) {
    next unless $call->{name};
    my $name = $call->{name};
    $count{$name}++;
    $first //= "$name(" . substr($call->{args}, 0, 24) . "...)" if $call->{in_main};
    $started ||= $call->{in_main};
    if ($started) { push @own, [$name, $count{$name}] } else { $count_before++ }
  }
  setup_error("the program's first call was not found in the trace") unless @own;
  return (\@own, $count_before, $first);
}

# ---- the rules ----------------------------------------------------------------

sub check {
  my ($case, $run) = @_;
  my @v;
  my $variant = $variants[$case->{variant}];
  my $trace = $run->{trace} // [];
  my ($end) = map { $_->{end} } grep { $_->{end} } @$trace;
  return ($run->{status}, "no trace") unless @$trace;
  push @v, "ended with $run->{status}" unless $run->{status} =~ /^exit (0|255)$/;
  push @v, "the trace ends with " . ($end // 'nothing') . ", the run with $run->{status}"
    unless ($end // '') eq $run->{status};

  my @injected = grep { $_->{injected} } @$trace;
  push @v, "nothing was injected" unless @injected;
  my @failures = grep { $_->{error} ne 'EINTR' } @injected;

  # Which file is the report. A report under another spelling than
  # brindlex.dat's may be left alone when the first failure said that an
  # entry or directory is not there (ENOENT, ENOTDIR): the program was told
  # the report is missing, and may make it under the written spelling, as on
  # a board without one.
  my ($report_file, $before) = ($variant->{report}, $variant->{files}{$variant->{report}});
  if ($report_file ne $report_name && @failures && $failures[0]{error} =~ /^(ENOENT|ENOTDIR)$/
      && exists $run->{files}{$report_name}) {
    ($report_file, $before) = ($report_name, undef);
  }

  # Files: the inputs as they were, nothing new.
  for my $name (keys %{$variant->{files}}) {
    next if $name eq $report_file;
    push @v, "$name changed" unless ($run->{files}{$name} // '') eq $variant->{files}{$name};
  }
  for my $name (keys %{$run->{files}}) {
    push @v, "a stray file $name" unless exists $variant->{files}{$name} || $name eq $report_file;
  }

  # The console as the program wrote it: every write to standard output
  # that was not interrupted (an interrupted one is repeated), whether or
  # not the kernel took it.
  my ($intended, $taken, $first_report) = ('', '', undef);
  for my $i (0 .. $#$trace) {
    my $call = $trace->[$i];
    next unless ($call->{name} // '') eq 'write' && ($call->{fd} // "") eq "1" && defined $call->{string};
    next if ($call->{error} // '') eq 'EINTR';
    $first_report //= $i if $call->{string} =~ /^$REPORT_RE/;
    $intended .= $call->{string};
    $taken .= $call->{string} if $call->{result} >= 0;
  }
  push @v, "the console is not what the kernel took" unless $run->{console} eq $taken;
  my $stdout_failed = grep { $_->{name} eq "write" && ($_->{fd} // "") eq "1" } @failures;
  push @v, "the console differs from what was written"
    if !$stdout_failed && $run->{console} ne $intended;

  my ($shown, @reports) = ($intended);
  while ($shown =~ s/$REPORT_RE\z//) { unshift @reports, [$1, $2] }
  my $report = $run->{files}{$report_file};
  push @v, "a lasting failure of $case->{call} ended with $run->{status}, not \"Device unavailable\""
    if $DEVICE_QUERY{$case->{call}} && $case->{when} =~ /\+$/
       && !($run->{status} eq 'exit 255' && @reports && $reports[0][0] eq 'Device unavailable');

  if ($run->{status} eq 'exit 0') {
    push @v, "exit 0 with the console " . visible($intended) unless $intended eq $normal_console;
    push @v, "exit 0 with a report of " . length($report // '') . " bytes"
      unless defined $report && $report eq $normal_report;
  } elsif ($run->{status} eq 'exit 255') {
    push @v, "exit 255 after only interrupted calls" unless @failures;
    push @v, "exit 255 without an error report: " . visible($intended) unless @reports;
    push @v, "the console before the error report is not the normal one's start: " . visible($shown)
      unless substr($normal_console, 0, length $shown) eq $shown;
    push @v, "the error reports differ in their first number"
      if grep { $_->[1] ne $reports[0][1] } @reports;
    # One more report for each file whose close in the error end failed.
    my %closing_failed;
    if (defined $first_report) {
      $closing_failed{$_->{fd}} = 1 for grep { $_->{injected} && $_->{error} ne 'EINTR'
          && defined $_->{fd} && $_->{fd} ne '1' } @$trace[$first_report + 1 .. $#$trace];
    }
    my $expected = 1 + keys %closing_failed;
    push @v, scalar(@reports) . " error reports, $expected expected: " . visible($intended)
      if @reports && @reports != $expected;
    my ($first_failure) = @failures;
    push @v, "a failed $first_failure->{name} gave \"$reports[0][0]\", not \"Device unavailable\""
      if @reports && $first_failure && $DEVICE_QUERY{$first_failure->{name}}
         && $reports[0][0] ne 'Device unavailable';
    push @v, "the report file is " . describe_report($report)
      unless report_may_be($report, $before, \@failures, must_cut($trace, \@failures));
  }
  # The report's lock: held by another, the open is refused (70) with the
  # report as it was; a lock the file system cannot give, the run goes on
  # without one.
  my ($first_failure) = @failures;
  if ($first_failure && $first_failure->{name} eq 'fcntl' && $first_failure->{args} =~ /F_OFD_SETLK\b/) {
    if ($first_failure->{error} =~ /^(EAGAIN|EACCES)$/) {
      push @v, "a lock held by another ended with $run->{status}, not \"Permission denied\""
        unless $run->{status} eq 'exit 255' && @reports && $reports[0][0] eq 'Permission denied';
      push @v, "a refused lock left the report " . describe_report($report)
        unless ($report // "\0none") eq ($before // "\0none") || (!defined $before && $report eq '');
    } else {
      push @v, "a lock that the file system cannot give ended with $run->{status}"
        unless $run->{status} eq 'exit 0';
    }
  }
  my $outcome = $run->{status};
  $outcome .= ": " . join(" + ", map { $_->[0] } @reports) if @reports;
  return ($outcome, @v);
}

# Whether a failed run may leave the report so: as it was (the failure came
# before its open), empty (before its first write), whole blocks of the new
# report (a later write failed), what a full disk took, or all of it.
sub report_may_be {
  my ($report, $before, $failures, $must_cut) = @_;
  return !defined $before unless defined $report;
  return 1 if defined $before && $report eq $before && !$must_cut;
  return 0 unless substr($normal_report, 0, length $report) eq $report;
  return 1 if length($report) % 512 == 0 || $report eq $normal_report;
  return scalar grep { $_->{name} eq 'write' && $DISK_FULL{$_->{error}} } @$failures;
}

# Whether the run reached the scan with the report open on its channel: its
# end must then cut the report, unless the cut itself failed.
sub must_cut {
  my ($trace, $failures) = @_;
  my ($report_fd, $scan_began);
  for my $call (grep { $_->{name} } @$trace) {
    if (!defined $report_fd) {
      $report_fd = $call->{result}
        if $call->{name} eq 'openat' && $call->{args} =~ /O_WRONLY/ && $call->{args} !~ /O_CREAT/
           && $call->{result} >= 0 && ($call->{string} // '') =~ m{/\Q$report_name\E\z}i;
    } elsif ($call->{name} eq 'read') {
      $scan_began = 1;
    }
  }
  return 0 unless $scan_began;
  return !grep { ($_->{fd} // '') eq $report_fd && $_->{name} =~ /^(newfstatat|ftruncate|lseek)$/ }
    @$failures;
}

