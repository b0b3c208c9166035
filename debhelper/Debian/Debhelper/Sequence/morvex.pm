#!/usr/bin/perl
# The "morvex" sequence (Build-Depends: dh-sequence-morvex): dh_morvex
# re-brands the protected files of each package once dh_dwz and dh_strip
# have rewritten them.  dh_dwz runs before dh_strip, so after dh_strip is
# after both.
use strict;
use warnings;
use Debian::Debhelper::Dh_Lib;

insert_after('dh_strip', 'dh_morvex');

1;
