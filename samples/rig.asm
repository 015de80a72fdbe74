#UGC:2 ASSEMBLY
{
  "format": 1,
  "comment": "Two levels: the arm sub-assembly twice, and the bolt, which has a colour of its own.",
  "name": "RIG",
  "lengthUnit": 2,
  "unitFactor": 0.001,
  "headerText": " Pro/ENGINEER Wildfire 4.0  (M220) 2008/01/15",
  "components": [
    {"id": 1, "name": "ARM", "fileName": "arm.asm"},
    {"id": 2, "name": "ARM", "fileName": "arm.asm",
     "placement": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 100, 0, 1]},
    {"id": 3, "name": "BOLT", "fileName": "bolt.prt",
     "placement": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  5, 5, 20, 1],
     "attributes": {"1": [{"type": "color", "color": [0.2, 0.2, 0.8]}]}}
  ]
}
