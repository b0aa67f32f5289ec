' DEMO.BAS - a small program to show the lister at work
' Long enough to fill more than one listing page.
DECLARE SUB Banner (Text$)
DECLARE SUB Primes (Limit)
DECLARE SUB Temperatures ()
DECLARE FUNCTION Celsius! (Fahrenheit!)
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

Banner "Prime numbers below 200"
Primes 200

Banner "Fahrenheit and Celsius"
Temperatures
END

SUB Banner (Text$)
	PRINT
	PRINT STRING$(LEN(Text$) + 4, "=")
	PRINT "| "; Text$; " |"
	PRINT STRING$(LEN(Text$) + 4, "=")
END SUB

FUNCTION Celsius! (Fahrenheit!)
	Celsius! = (Fahrenheit! - 32) * 5 / 9
END FUNCTION

' The sieve of Eratosthenes: cross out the multiples of every prime,
' then print what is left, ten numbers to a line.
SUB Primes (Limit)
	DIM Crossed(Limit)
	FOR Number = 2 TO Limit
		IF NOT Crossed(Number) THEN
			FOR Multiple = Number * Number TO Limit STEP Number
				Crossed(Multiple) = -1
			NEXT Multiple
		END IF
	NEXT Number
	Count = 0
	FOR Number = 2 TO Limit
		IF NOT Crossed(Number) THEN
			PRINT USING "#####"; Number;
			Count = Count + 1
			IF Count MOD 10 = 0 THEN PRINT
		END IF
	NEXT Number
	PRINT
	PRINT Count; "primes"
END SUB

' A table from 0 to 100 degrees Fahrenheit in steps of 10, with a bar
' of stars whose length follows the temperature.
SUB Temperatures
	PRINT "  F       C"
	FOR Degrees = 0 TO 100 STEP 10
		C! = Celsius!(CSNG(Degrees))
		PRINT USING "###   ###.#  "; Degrees; C!;
		IF C! > 0 THEN
			PRINT STRING$(INT(C! / 2), "*")
		ELSE
			PRINT
		END IF
	NEXT Degrees
	SELECT CASE Celsius!(98.6)
		CASE IS < 36
			PRINT "Cold"
		CASE IS > 38
			PRINT "Fever"
		CASE ELSE
			PRINT "98.6 F is a normal body temperature"
	END SELECT
END SUB
