#UGC:2 ASSEMBLY
{
  "format": 1,
  "comment": "A sub-assembly that places the bracket twice, the second 40 mm along x and turned a quarter about z.",
  "name": "ARM",
  "lengthUnit": 2,
  "unitFactor": 0.001,
  "components": [
    {"id": 11, "name": "BRACKET", "fileName": "bracket.prt"},
    {"id": 12, "name": "BRACKET", "fileName": "bracket.prt",
     "placement": [0, 1, 0, 0,  -1, 0, 0, 0,  0, 0, 1, 0,  40, 0, 0, 1]}
  ]
}
