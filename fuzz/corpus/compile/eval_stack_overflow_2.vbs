' expect error: ![0x80004005]Stack over flow in line:2

