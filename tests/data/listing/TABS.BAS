' Tab stops every eight columns
	PRINT "one tab"
		PRINT "two tabs"
A	B
1234567	X
12345678	X
FOR I = 1 TO 10	' loop	' again
	
x 	 y
	LOCATE Row%, Col%: PRINT CHR$(218); STRING$(Wide% - 2, 196); CHR$(191)	' corner	and more text to wrap
END
