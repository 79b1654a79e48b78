// Five rows of ten bricks, one colour a row.
var row, column, brick;
for (row = 0; row < 5; row += 1)
  for (column = 0; column < 10; column += 1) {
    brick = instance_create(40 + column * 40, 40 + row * 16, obj_brick);
    brick.image_index = row;
  }
