#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Fault injection under wine: every Win32 call that the Windows platform makes
# in a run on a small board fails, at one occurrence and from that occurrence
# on, with each error the call can give, through the fault seam of the
# windows-faults build (testkit/win32_faults). Every run gets a fresh
# copy of the board and must end in one of the outcomes that the program
# guarantees: the rules of tests/kernel_faults, read from the seam's trace of
# the calls.
#
# Usage: windows_faults.pl BRINDLEX.EXE WINEPREFIX [--jobs N] [--only CALL] [--keep DIR] [--outcomes]
# Exit status: 0 when no run breaks a rule, 1 when one does, 2 on a usage or
# set-up error.
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Path qw(make_path remove_tree);
use File::Spec;
use Encode qw(decode encode);
use File::Temp qw(tempdir);
use POSIX qw(:sys_wait_h);
use FindBin;
use lib "$FindBin::Bin/../support";
use FaultRun qw($REPORT_RE describe_report visible read_file write_file);

# The Win32 errors by number, and each call with the errors it can give here.
my %CODE = (
  ACCESS_DENIED => 5, INVALID_HANDLE => 6, NOT_ENOUGH_MEMORY => 8, INVALID_DRIVE => 15,
  NO_MORE_FILES => 18, WRITE_PROTECT => 19, BAD_UNIT => 20, NOT_READY => 21, CRC => 23,
  SEEK => 25, NOT_DOS_DISK => 26, SECTOR_NOT_FOUND => 27, OUT_OF_PAPER => 28, WRITE_FAULT => 29,
  READ_FAULT => 30, GEN_FAILURE => 31, SHARING_VIOLATION => 32, LOCK_VIOLATION => 33,
  WRONG_DISK => 34, HANDLE_DISK_FULL => 39, FILE_NOT_FOUND => 2, PATH_NOT_FOUND => 3,
  TOO_MANY_OPEN_FILES => 4, INVALID_PARAMETER => 87, BROKEN_PIPE => 109, DISK_FULL => 112,
  INVALID_FUNCTION => 1, NOT_LOCKED => 158, ENVVAR_NOT_FOUND => 203, NO_DATA => 232,
  OPERATION_ABORTED => 995, INSUFFICIENT_BUFFER => 122, NO_UNICODE_TRANSLATION => 1113,
  SHORT => 'short',
);
# Each call with the errors it can give here, from the list of the Win32
# calls that can fail: those it meets at every occurrence, and after a '|'
# those it meets in turn, one at each occurrence (over the four boards, each
# at least once). The critical errors, which ConditionOf maps for every call,
# are the last turns of the opens, reads and writes (CRITICAL in the list).
my @CRITICAL = qw(WRITE_PROTECT BAD_UNIT NOT_READY CRC SEEK NOT_DOS_DISK SECTOR_NOT_FOUND
                  OUT_OF_PAPER WRITE_FAULT READ_FAULT GEN_FAILURE WRONG_DISK);
my %ERRORS_OF = failing_calls("$FindBin::Bin/../../src/platform/windows/win32_failing_calls.h");

# The rows of the list: each call's name and the words of its errors' string.
sub failing_calls {
  my ($list) = @_;
  my $text = read_file($list);
  $text =~ s{//[^\n]*}{}g;
  $text =~ s/\\\n//g;
  my %errors;
  while ($text =~ /\bX\(\s*\w+\s*,\s*(\w+)\s*,[^"]*((?:"[^"]*"\s*)+)\)/g) {
    my ($name, $strings) = ($1, $2);
    my $words = join '', $strings =~ /"([^"]*)"/g;
    $errors{$name} = [map { $_ eq 'CRITICAL' ? @CRITICAL : $_ } split ' ', $words];
  }
  die "windows faults: $list lists no calls\n" unless %errors;
  return %errors;
}

# A call made more often than this in a run (the console device takes the
# report byte by byte) is failed at its first occurrences and its last ones.
my ($FIRST, $LAST) = (8, 4);
# A write that the disk refuses for want of room: the report keeps what was taken.
my %DISK_FULL = map { $_ => 1 } qw(short 112 39);
# Calls whose every failure is "Device unavailable": the drive query and the
# current directory.
my %DEVICE_QUERY = (GetDiskFreeSpaceExW => 1, GetCurrentDirectoryW => 1);

# ---- arguments and set-up ---------------------------------------------------

my ($program, $prefix, $jobs, $only, $keep, $show_outcomes);
while (@ARGV) {
  my $argument = shift @ARGV;
  if ($argument eq '--jobs') { $jobs = shift @ARGV }
  elsif ($argument eq '--only') { $only = shift @ARGV }
  elsif ($argument eq '--keep') { $keep = shift @ARGV }
  elsif ($argument eq '--outcomes') { $show_outcomes = 1 }
  elsif (!defined $program) { $program = $argument }
  elsif (!defined $prefix) { $prefix = $argument }
  else { usage() }
}
usage() unless defined $program && defined $prefix && -f $program;
$program = abs_path($program);
$jobs //= `nproc 2>/dev/null` || 2;
chomp $jobs;
usage() unless $jobs =~ /^[1-9][0-9]*$/;

sub setup_error {
  print STDERR "windows faults: @_\n";
  exit 2;
}

sub usage {
  print STDERR "usage: windows_faults.pl BRINDLEX.EXE WINEPREFIX [--jobs N] [--only CALL] [--keep DIR] [--outcomes]\n";
  exit 2;
}

# The prefix is made, and its server started, once before the runs.
my $source = dirname(abs_path($0)) . '/../..';
$prefix = File::Spec->rel2abs($prefix);
system("$source/scripts/wine-run.sh", $prefix, 'cmd', '/c', 'exit') == 0
  or setup_error("wine could not start in $prefix");
my %WINE_ENV = (
  PATH => $ENV{PATH} // '/usr/bin:/bin', HOME => $ENV{HOME} // '/', WINEPREFIX => $prefix,
  WINEDEBUG => '-all', WINEDLLOVERRIDES => 'mscoree,mshtml=;winemenubuilder.exe=d');

# A small board: three callers, so that a run makes few calls.
my $log = join '', map {
  "CALLER #$_->[0]   node 1\r\n$_->[1] called at $_->[2] on 09/01/91 -- 2400 baud, node 1  \r\n"
  . "     Logged off after 5 minutes\r\n"
} [1041, 'LINDA MCALLISTER', '07:22'], [1042, 'PETE VARGAS', '08:54'], [1043, 'NIGHTHAWK', '09:06'];
sub configuration { "CALLERS.LOG\r\n$_[0]\r\n\"Night Owl BBS, Node 1\"\r\n10\r\n" }
my $report_name = 'lastten.txt';
# A report left by an earlier run: longer than the new one and not a whole
# number of blocks, so a missing cut or a stray block shows.
my $stale_report = join '', map { "An earlier report, line $_.\r\n" } 1 .. 60;
my $mixed_report = 'LastTen.Txt';
my @variants = (
  {name => 'without a report', report => $report_name,
   files => {'brindlex.dat' => configuration($report_name), 'CALLERS.LOG' => $log}},
  {name => 'with a report', report => $report_name,
   files => {'brindlex.dat' => configuration($report_name), 'CALLERS.LOG' => $log,
             $report_name => $stale_report}},
  {name => 'with a mixed-case report', report => $mixed_report,
   files => {'brindlex.dat' => configuration($report_name), 'CALLERS.LOG' => $log,
             $mixed_report => $stale_report}},
  # The report written to the console (a terminal that script(1) gives the
  # program as its standard output); standard input stays a file.
  {name => 'with the console as the report', console => 1,
   files => {'brindlex.dat' => configuration('CON'), 'CALLERS.LOG' => $log}},
  # An error at a terminal (script(1) gives the program one for both
  # streams): the board has no caller log, and after the error report the
  # program waits for a key. Only the calls from the error report on are
  # failed here.
  {name => 'at a terminal after an error', console => 1, key => 1, ends => 'exit 255',
   from_report => 1, files => {'brindlex.dat' => configuration($report_name)}},
  # The report on standard output (a file), through the copy of its handle;
  # the calls before the copy are those of the board without a report, and
  # only the calls from the copy on are failed here.
  {name => 'with standard output as the report', stream => 1, from_call => 'DuplicateHandle',
   files => {'brindlex.dat' => configuration('CONS:'), 'CALLERS.LOG' => $log}},
);

my $work = defined $keep ? $keep : tempdir('brindlex-windows-faults.XXXXXX', TMPDIR => 1, CLEANUP => 1);
make_path($work);
$work = abs_path($work);

# ---- the normal runs ----------------------------------------------------------

for my $v (0 .. $#variants) {
  my $variant = $variants[$v];
  my $run = run_case("$work/normal-$v", $variant, undef);
  setup_error("the normal run $variant->{name} left no trace") unless @{$run->{trace}};
  setup_error("the normal run $variant->{name} ended with $run->{status}")
    unless $run->{status} eq ($variant->{ends} // 'exit 0');
  my $written = writes($run->{trace}, $variant->{console});
  (undef, undef, $variant->{key_prompt}) = $written->{intended} =~ /$REPORT_RE(.+?)(?:\r\n)?\z/s
    if $variant->{key};
  $variant->{normal_console} = $written->{intended};
  $variant->{normal_report} = $variant->{console} || $variant->{stream} ? $written->{device}
                                                                        : $run->{files}{$variant->{report}};
  setup_error("the normal run $variant->{name} wrote no report")
    unless $variant->{ends} || defined $variant->{normal_report} && length $variant->{normal_report};
  setup_error("the normal run $variant->{name} waited for no key") if $variant->{key} && !$variant->{key_prompt};
  my %count;
  my @calls = map { [$_->{kind}, ++$count{$_->{kind}}] } @{$run->{trace}};
  splice @calls, 0, $written->{first_report} if $variant->{from_report};
  if ($variant->{from_call}) {
    my ($first) = grep { $calls[$_][0] eq $variant->{from_call} } 0 .. $#calls;
    splice @calls, 0, $first // 0;
  }
  $variant->{calls} = \@calls;
}
setup_error("the normal runs on files differ")
  if grep { defined $_->{report} && !$_->{ends} && ($_->{normal_report} ne $variants[0]{normal_report}
                               || $_->{normal_console} ne $variants[0]{normal_console}) } @variants;

# ---- the plan -----------------------------------------------------------------

my @plan;
my %table;  # call => {occurrences => [n per variant], errors => {...}, runs => n, left => n}
my %turn;   # call => how many of its errors in turn it has met
for my $v (0 .. $#variants) {
  my %made;
  $made{$_->[0]}++ for @{$variants[$v]{calls}};
  for my $call (@{$variants[$v]{calls}}) {
    my ($name, $occurrence) = @$call;
    my $errors = $ERRORS_OF{$name} or setup_error("no error table for the Win32 call $name");
    next if defined $only && $name ne $only;
    $table{$name}{occurrences}[$v]++;
    if ($occurrence > $FIRST && $occurrence <= $made{$name} - $LAST) {
      $table{$name}{left}++;
      next;
    }
    my @every = @$errors;
    my ($bar) = grep { $every[$_] eq '|' } 0 .. $#every;
    my @turns = defined $bar ? splice(@every, $bar) : ();
    shift @turns;
    for my $persist (0, 1) {
      for my $error (@every, @turns ? $turns[$turn{$name}++ % @turns] : ()) {
        $table{$name}{errors}{$error} = 1;
        push @plan, {variant => $v, call => $name, error => $error, occurrence => $occurrence,
                     persist => $persist};
        $table{$name}{runs}++;
      }
    }
  }
}
my @never = grep { !$table{$_} } sort keys %ERRORS_OF;

# ---- the runs, in parallel ----------------------------------------------------

my @workers;
for my $worker (0 .. $jobs - 1) {
  my $pid = fork() // die "windows faults: fork: $!\n";
  if ($pid == 0) {
    open my $out, '>', "$work/results-$worker" or die "$work/results-$worker: $!\n";
    for (my $i = $worker; $i < @plan; $i += $jobs) {
      my $case = $plan[$i];
      my $dir = "$work/run-$i";
      my $run = run_case($dir, $variants[$case->{variant}], $case);
      my ($outcome, @violations) = check($case, $run);
      print $out join("\t", $i, $run->{attempts}, $outcome, @violations), "\n";
      remove_tree($dir) unless defined $keep && @violations;
    }
    close $out;
    POSIX::_exit(0);
  }
  push @workers, $pid;
}
waitpid($_, 0) for @workers;
{
  # The server ends with the runs, so that nothing of wine outlives the test.
  local %ENV = %WINE_ENV;
  system('wineserver', '-k');
}

my (@violating, $runs, %outcomes, $again);
for my $worker (0 .. $jobs - 1) {
  open my $in, '<', "$work/results-$worker" or setup_error("a worker left no results");
  while (my $line = <$in>) {
    chomp $line;
    my ($i, $attempts, $outcome, @violations) = split /\t/, $line;
    $runs++;
    $again++ if $attempts > 1;
    $outcomes{"$plan[$i]{call}:$plan[$i]{error}"}{$outcome}++;
    push @violating, [$i, @violations] if @violations;
  }
}
@violating = sort { $a->[0] <=> $b->[0] } @violating;
setup_error("$runs of " . scalar(@plan) . " runs reported") unless $runs == @plan;

print "windows faults: the Win32 calls of the platform in runs on boards of three callers\n";
print "  call                         occurrences without a report + with one + with a mixed-case one"
    . " + with the console as the report + at a terminal after an error (from its error report on)"
    . " + with standard output as the report (from the copy of its handle on), runs, errors injected (each once and from there on)\n";
my $left = 0;
for my $name (sort keys %table) {
  my $t = $table{$name};
  my %errors = %{$t->{errors}};
  my @named = grep { $_ ne '|' && $errors{$_} } @{$ERRORS_OF{$name}};
  my @unmet = grep { $_ ne '|' && !$errors{$_} } @{$ERRORS_OF{$name}};
  printf "  %-28s %3d + %3d + %3d + %3d + %3d + %3d  %5d runs  %s\n", $name,
    (map { $t->{occurrences}[$_] // 0 } 0 .. $#variants), $t->{runs} // 0,
    join(' ', map { $CODE{$_} eq 'short' ? 'short' : "$_($CODE{$_})" } @named);
  print "    (not met: @unmet)\n" if @unmet;
  $left += $t->{left} // 0;
}
printf "  left out: %d occurrences, the middle ones of a call made more than %d times in a run\n",
  $left, $FIRST + $LAST if $left;
print "  not reached on these boards: @never\n" if @never;
if ($show_outcomes) {
  print "windows faults: how the runs ended, by injection\n";
  for my $injection (sort keys %outcomes) {
    print "  $injection: ", join('; ', map { "$_ x$outcomes{$injection}{$_}" } sort keys %{$outcomes{$injection}}), "\n";
  }
}
print "windows faults: made again, wine having not started the program or given it no console: $again runs\n"
  if $again;
printf "windows faults: %d runs, %d violations\n", $runs, scalar @violating;
if (@violating) {
  my %by_injection;
  $by_injection{"$plan[$_->[0]]{call}:$plan[$_->[0]]{error}"}++ for @violating;
  print "  by injection: ", join(', ', map { "$_ $by_injection{$_}" } sort keys %by_injection), "\n";
}
for my $v (@violating[0 .. ($#violating < 9 ? $#violating : 9)]) {
  my ($i, @violations) = @$v;
  print "  $variants[$plan[$i]{variant}]{name}: BRINDLEX_WIN32_FAULT=", fault_of($plan[$i]), "\n";
  print "    $_\n" for @violations;
}
exit(@violating ? 1 : 0);

# ---- one run --------------------------------------------------------------------

sub fault_of {
  my ($case) = @_;
  return "$case->{call}:$case->{occurrence}:$CODE{$case->{error}}" . ($case->{persist} ? ':persist' : '');
}

# A run, made again (twice at most) when wine did not start the program (no
# trace: the program's first call writes it) or gave it no console on the
# terminal that script(1) made: each seen once in some thousand runs on a
# loaded machine.
sub run_case {
  my ($dir, $variant, $case) = @_;
  for my $attempt (1 .. 3) {
    my $run = run_once($dir, $variant, $case);
    $run->{attempts} = $attempt;
    return $run if $attempt == 3;
    if (@{$run->{trace}}) {
      return $run unless $variant->{console};
      return $run if grep { $_->{kind} eq 'GetConsoleMode' && $_->{result} eq 'ok' } @{$run->{trace}};
      return $run if $case && $case->{call} =~ /^(GetConsoleMode|GetStdHandle)$/;
    }
    remove_tree($dir);
  }
}

# Runs brindlex.exe under wine in a fresh copy of the variant's board; returns
# its end, console, trace and the files left in the board.
sub run_once {
  my ($dir, $variant, $case) = @_;
  my $board_dir = "$dir/board";
  make_path($board_dir);
  write_file("$board_dir/$_", $variant->{files}{$_}) for keys %{$variant->{files}};
  my $pid = fork() // die "windows faults: fork: $!\n";
  if ($pid == 0) {
    chdir $board_dir or POSIX::_exit(126);
    open STDIN, '<', '/dev/null';
    open STDOUT, '>', "$dir/console";
    open STDERR, '>', "$dir/stderr";
    %ENV = (%WINE_ENV, BRINDLEX_WIN32_TRACE => windows_path("$dir/trace"));
    $ENV{BRINDLEX_WIN32_FAULT} = fault_of($case) if $case;
    # A hang is a failure; the bound only has to be far above a run's fraction of a second.
    my @wine = ('wine', $program);
    if ($variant->{key}) {
      pipe(my $keys_in, my $keys_out) or POSIX::_exit(127);
      my $feeder = fork() // POSIX::_exit(127);
      if ($feeder == 0) {
        # Keys until the run ends (its end closes the pipe): the key wait
        # ends at the first key that comes after it began.
        close $keys_in;
        $SIG{PIPE} = 'IGNORE';
        while (syswrite $keys_out, 'x') { select undef, undef, undef, 0.05 }
        POSIX::_exit(0);
      }
      close $keys_out;
      open STDIN, '<&', $keys_in;
      { exec 'timeout', '-k', '10', '120', 'script', '-qec', "exec wine '$program'", '/dev/null'; }
    } elsif ($variant->{console}) {
      { exec 'timeout', '-k', '10', '120', 'script', '-qec', "exec wine '$program' </dev/null", '/dev/null'; }
    } else {
      { exec 'timeout', '-k', '10', '120', @wine; }
    }
    POSIX::_exit(127);
  }
  waitpid($pid, 0);
  my $wait = $?;
  my %run = (console => read_file("$dir/console"), files => {});
  $run{status} = WIFSIGNALED($wait) ? 'signal ' . WTERMSIG($wait)
               : WEXITSTATUS($wait) == 124 ? 'timeout' : 'exit ' . WEXITSTATUS($wait);
  $run{trace} = read_trace("$dir/trace");
  opendir my $dh, $board_dir or die "$board_dir: $!\n";
  for my $name (grep { $_ ne '.' && $_ ne '..' } readdir $dh) {
    $run{files}{$name} = -f "$board_dir/$name" ? read_file("$board_dir/$name") : "(not a file)";
  }
  return \%run;
}

# A path of this machine as wine names it (drive Z: is the root).
sub windows_path {
  (my $path = "Z:$_[0]") =~ s{/}{\\}g;
  return $path;
}

# The seam's trace as a list of calls: kind, occurrence, result ('ok',
# 'failed', 'injected'), error, and for writes where they went, how much was
# taken and the bytes; for opens the access, disposition and path.
sub read_trace {
  my ($path) = @_;
  my @calls;
  open my $in, '<', $path or return [];
  while (my $line = <$in>) {
    chomp $line;
    my ($kind, $occurrence, $result, $error, @rest) = split / /, $line;
    my %call = (kind => $kind, occurrence => $occurrence, result => $result,
                error => $result eq 'ok' ? undef : $error);
    unshift @rest, $error if $result eq 'ok';
    if ($kind eq 'WriteFile' || $kind eq 'WriteConsoleW') {
      @call{qw(handle taken)} = @rest[0, 1];
      $call{bytes} = pack 'H*', $rest[2] // '';
    } elsif ($kind eq 'GetStdHandle') {
      @call{qw(which handle)} = @rest[0, 1];
    } elsif ($kind eq 'CreateFileW') {
      @call{qw(access disposition handle)} = @rest[0 .. 2];
      $call{path} = join ' ', @rest[3 .. $#rest];
    } elsif ($kind eq 'CloseHandle') {
      $call{handle} = $rest[0];
    }
    push @calls, \%call;
  }
  return \@calls;
}

# What the program wrote: to standard output (the handles that GetStdHandle
# gave for it, a failed one included: all it gave, and what was taken), the
# index of the first write that began an error report, and what was written
# to other handles but standard error's (the report on a device). A write that repeats
# what the one before it left untaken is the rest of that one. On a terminal,
# text written with WriteFile (the redirected form, when the console was not
# recognised) is compared as the characters that WriteConsoleW would show.
sub writes {
  my ($trace, $terminal) = @_;
  my %w = (intended => '', taken => '', device => '', all_taken => '');
  my (%output, %error, $untaken);
  for my $i (0 .. $#$trace) {
    my $call = $trace->[$i];
    $output{$call->{handle}} = 1 if $call->{kind} eq 'GetStdHandle' && $call->{which} == -11;
    $error{$call->{handle}} = 1 if $call->{kind} eq 'GetStdHandle' && $call->{which} == -12;
    next unless defined $call->{bytes};
    next if $error{$call->{handle}} && !$output{$call->{handle}};
    my $taken = substr($call->{bytes}, 0, $call->{taken});
    if ($output{$call->{handle}}) {
      my $bytes = $call->{bytes};
      if ($terminal && $call->{kind} eq 'WriteFile') { $_ = console_text($_) for $bytes, $taken }
      $w{first_report} //= $i if $bytes =~ /^$REPORT_RE/;
      $w{intended} .= $bytes unless defined $untaken && $bytes eq $untaken;
      $w{taken} .= $taken;
      my $stored = $call->{result} eq 'ok' || ($call->{error} // '') eq 'short';
      $untaken = $stored && length $taken < length $bytes
               ? substr($bytes, length $taken) : undef;
    } else {
      $w{device} .= $taken;
    }
    $w{all_taken} .= $taken;
  }
  return \%w;
}

# Bytes as the console writer shows them (ConsoleText): each UTF-8 sequence as
# its character, any other byte as its code page 437 glyph; in UTF-8.
sub console_text {
  my ($bytes) = @_;
  my $utf8 = qr/[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}
               |\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}
               |\xF4[\x80-\x8F][\x80-\xBF]{2}/x;
  $bytes =~ s/($utf8)|([\x80-\xFF])/defined $1 ? $1 : encode('UTF-8', decode('cp437', $2))/ge;
  return $bytes;
}

# ---- the rules ----------------------------------------------------------------

sub check {
  my ($case, $run) = @_;
  my @v;
  my $variant = $variants[$case->{variant}];
  my $trace = $run->{trace};
  return ($run->{status}, "no trace") unless @$trace;
  push @v, "ended with $run->{status}" unless $run->{status} =~ /^exit (0|255)$/;

  my @failures = grep { $_->{result} eq 'injected' } @$trace;
  push @v, "nothing was injected" unless @failures;

  # Which file is the report. A report under another spelling than
  # brindlex.dat's may be left alone when the first failure said that the
  # file or its folder is not there: the program was told the report is
  # missing, and may make it under the written spelling.
  my ($report_file, $before);
  if (defined $variant->{report}) {
    ($report_file, $before) = ($variant->{report}, $variant->{files}{$variant->{report}});
    if ($report_file ne $report_name && @failures && $failures[0]{error} =~ /^(2|3)$/
        && exists $run->{files}{$report_name}) {
      ($report_file, $before) = ($report_name, undef);
    }
  }

  # Files: the inputs as they were, nothing new.
  for my $name (keys %{$variant->{files}}) {
    next if defined $report_file && $name eq $report_file;
    push @v, "$name changed" unless ($run->{files}{$name} // '') eq $variant->{files}{$name};
  }
  for my $name (keys %{$run->{files}}) {
    push @v, "a stray file $name"
      unless exists $variant->{files}{$name} || (defined $report_file && $name eq $report_file);
  }

  # The console as the program wrote it, whether or not the system took it.
  my $written = writes($trace, $variant->{console});
  my $intended = $written->{intended};
  # On a file it holds what was taken, the report too when it is the report.
  push @v, "the console is not what the system took"
    if !$variant->{console}
       && $run->{console} ne ($variant->{stream} ? $written->{all_taken} : $written->{taken});

  my ($shown, @reports) = ($intended);
  # The key wait's prompt, and the line end after the key, follow the reports.
  $shown =~ s/\Q$variant->{key_prompt}\E(?:\r\n)?\z// if $variant->{key};
  while ($shown =~ s/$REPORT_RE\z//) { unshift @reports, [$1, $2] }
  my $normal_console = $variant->{normal_console};
  my $normal_report = $variant->{normal_report};
  push @v, "a lasting failure of $case->{call} ended with $run->{status}, not \"Device unavailable\""
    if $DEVICE_QUERY{$case->{call}} && $case->{persist}
       && !($run->{status} eq 'exit 255' && @reports && $reports[0][0] eq 'Device unavailable');
  my $report = defined $report_file ? $run->{files}{$report_file} : $written->{device};

  # A report whose close failed may not have reached the disk.
  my $opened = report_open($trace);
  if (defined $opened) {
    my ($close) = grep { $_->{kind} eq 'CloseHandle' && $_->{handle} eq $trace->[$opened]{handle} }
      @$trace[$opened + 1 .. $#$trace];
    push @v, "exit 0 after the close of the report failed"
      if $run->{status} eq 'exit 0' && $close && $close->{result} eq 'injected';
  }

  if ($run->{status} eq 'exit 0' && $variant->{ends}) {
    push @v, "exit 0 where the normal run ends with $variant->{ends}";
  } elsif ($run->{status} eq 'exit 0') {
    push @v, "exit 0 with the console " . visible($intended) unless $intended eq $normal_console;
    push @v, "exit 0 with a report of " . length($report // '') . " bytes"
      unless defined $report && $report eq $normal_report;
  } elsif ($run->{status} eq 'exit 255') {
    push @v, "exit 255 without an error report: " . visible($intended) unless @reports;
    push @v, "the console before the error report is not the normal one's start: " . visible($shown)
      unless substr($normal_console, 0, length $shown) eq $shown;
    push @v, "the error reports differ in their first number"
      if grep { $_->[1] ne $reports[0][1] } @reports;
    # One more report for each close in the error end that failed.
    my $closes_failed = 0;
    if (defined $written->{first_report}) {
      $closes_failed = grep { $_->{kind} eq 'CloseHandle' && $_->{result} eq 'injected' }
        @$trace[$written->{first_report} + 1 .. $#$trace];
    }
    my $expected = 1 + $closes_failed;
    push @v, scalar(@reports) . " error reports, $expected expected: " . visible($intended)
      if @reports && @reports != $expected;
    my ($first_failure) = @failures;
    push @v, "a failed $first_failure->{kind} gave \"$reports[0][0]\", not \"Device unavailable\""
      if @reports && $first_failure && $DEVICE_QUERY{$first_failure->{kind}}
         && $reports[0][0] ne 'Device unavailable';
    if (!defined $report_file) {
      push @v, "the report on the device is not the normal one's start: " . visible($report)
        unless substr($normal_report, 0, length $report) eq $report;
    } else {
      push @v, "the report file is " . describe_report($report)
        unless report_may_be($report, $before, $normal_report, \@failures, must_cut($trace));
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
  my ($report, $before, $normal_report, $failures, $must_cut) = @_;
  return !defined $before unless defined $report;
  return 1 if defined $before && $report eq $before && !$must_cut;
  return 0 unless substr($normal_report, 0, length $report) eq $report;
  return 1 if length($report) % 512 == 0 || $report eq $normal_report;
  return scalar grep { $_->{kind} eq 'WriteFile' && $DISK_FULL{$_->{error}} } @$failures;
}

# Where the run opened the report for writing, if it did.
sub report_open {
  my ($trace) = @_;
  my ($open) = grep {
    my $call = $trace->[$_];
    $call->{kind} eq 'CreateFileW' && $call->{result} eq 'ok' && $call->{disposition} == 3
      && ($call->{access} & 0x40000000) && $call->{path} =~ /\\\Q$report_name\E\z/i
  } 0 .. $#$trace;
  return $open;
}

# Whether the run reached the scan with the existing report open for
# writing: its end must then cut the report, unless the cut itself failed.
sub must_cut {
  my ($trace) = @_;
  my $opened = report_open($trace);
  return 0 unless defined $opened && grep { $_->{kind} eq 'ReadFile' } @$trace[$opened + 1 .. $#$trace];
  return !grep { $_->{result} eq 'injected' && $_->{kind} =~ /^(SetFilePointerEx|SetEndOfFile)$/ }
    @$trace;
}

