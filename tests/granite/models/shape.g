#UGC:2 ASSEMBLY
{"class": "assembly", "components": [{"fileName": "bracket.prt"}]}
