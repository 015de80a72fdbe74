#UGC:2 ASSEMBLY 1 1 3 0 1 CRC32 0 0 0
{
  "format": 1,
  "comment": "An assembly of two parts, both beside it.",
  "name": "TOP",
  "lengthUnit": 2,
  "unitFactor": 0.001,
  "headerText": " Pro/ENGINEER Wildfire 4.0  (M220) 2008/01/15",
  "components": [
    {"name": "BRACKET", "fileName": "bracket.prt"},
    {"name": "BOLT", "fileName": "bolt.prt"}
  ]
}
