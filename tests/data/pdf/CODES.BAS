' Every printable byte of code page 437
'  !"#$%&'()*+,-./0123456789:;<=>?
' @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_
' `abcdefghijklmnopqrstuvwxyz{|}~
' €‚ƒ„…†‡‰‹‘’“”•–—™›
'  ΅Ά£¤¥¦§¨©ª«¬­®―°±²³΄µ¶·ΈΉΊ»Ό½ΎΏ
' ΐΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡÒΣΤΥΦΧΨΩΪΫάέήί
' ΰαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώÿ
END
