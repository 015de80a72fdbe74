#UGC:2 ASSEMBLY
{
  "format": 1,
  "comment": "The washer's file is missing; the rest of the tree is read.",
  "name": "GAPPY",
  "lengthUnit": 2,
  "unitFactor": 0.001,
  "components": [
    {"id": 1, "name": "ARM", "fileName": "arm.asm"},
    {"id": 2, "name": "WASHER", "fileName": "washer.prt", "state": 5}
  ]
}
