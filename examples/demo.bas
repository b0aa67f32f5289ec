' DEMO.BAS - a small program to show the lister at work
DECLARE SUB Banner (Text$)
DEFINT A-Z

CLS
Banner "Multiplication table"
FOR Row = 1 TO 9
	FOR Col = 1 TO 9
		PRINT USING "####"; Row * Col;
	NEXT Col
	PRINT
NEXT Row

' A line longer than the page, to show how the lister wraps it into marked pieces:
PRINT "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs, and how vexingly quick daft zebras jump!"
END

SUB Banner (Text$)
	PRINT STRING$(LEN(Text$) + 4, "=")
	PRINT "| "; Text$; " |"
	PRINT STRING$(LEN(Text$) + 4, "=")
END SUB
