-- The workbench's master database: the registered databases and the script library.
create table databases (
  server_ip varchar(255),
  database_nm varchar(255) not null,
  database_path varchar(255),
  user_no varchar(30),
  password varchar(255), -- enciphered: "enc1:" + base64 of nonce and secretbox
  auto_login char(1)
);

create table p_object (
  obj_name varchar(1024) not null,
  data blob sub_type text,
  is_active char(1)
);
