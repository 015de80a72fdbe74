#UGC:2 PART
{
  "format": 1,
  "comment": "A G file holding a part.",
  "name": "SHAPE",
  "typeCode": 2
}
