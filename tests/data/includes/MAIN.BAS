' Include lines as real sources write them
$INCLUDEONCE
$INCLUDE "SCREEN  .INC"		' the screen routines
'$INCLUDE: 'TYPES.BI'
$INCLUDE: 'NOT.BI'
$include "lib\keys.inc"
$INCLUDE "UNCLOSED.INC
PRINT "END"
