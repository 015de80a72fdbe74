#UGC:2 ASSEMBLY
{
  "format": 1,
  "comment": "An assembly in millimetres that places the bolt and holds body item 60, owned by a weldment (owner type 1055), whose body is read as it is and has no faces, and datum line 61.",
  "name": "WELDED",
  "lengthUnit": 2,
  "unitFactor": 0.001,
  "components": [
    {"id": 11, "name": "BOLT", "fileName": "bolt.prt"}
  ],
  "bodies": [{"id": 6, "flag": true}],
  "bodyItems": [{"id": 60, "body": 6, "ownerType": 1055}],
  "curves": [{"id": 610, "type": "line", "start": [0, 0, 0], "end": [0, 0, 30]}],
  "curveItems": [{"id": 61, "entity": 610}]
}
